#pragma once

#include <atomic>

#include "NativeText.h"
#include "UserInterface.h"

// Set by Esc (or Ctrl+C in the console), cleared at the start of each batch.
// Atomic, so a console's interrupt handler may set it.
extern std::atomic<bool> AbortRequested;

// Inserted before an input's extension to name its output; set by the
// settings (default "_T").
extern NativeString Postfix;

// The folder the outputs go into; empty: each beside its input.
extern NativeString OutputFolder;

// What ConvertFile answers: lines written when above 0.
enum : int {
  NoSentence = 0,
  AbortedByUser = -1,
  FileFailed = -2,  // the input cannot be opened or read, or the output written
};

// Converts one input file into its output beside it; returns the number of
// lines written, or one of the codes above.
int ConvertFile(TUserInterface& ui, const NativeString& path);
