#pragma once
// What holds for every file of a batch: where its outputs go and what names
// them, and the user's request to stop it. The settings and the command line
// set them; each file's conversion reads them.

#include <atomic>

#include "system/NativeText.h"

// Set by Esc (or Ctrl+C in the console), cleared at the start of each batch.
// Atomic, so a console's interrupt handler may set it.
extern std::atomic<bool> AbortRequested;

// Inserted before an input's extension to name its output: DefaultPostfix
// until the settings or the command line set another, so that an output
// never takes its input's name.
inline constexpr NativeStringView DefaultPostfix = NATIVE("_T");
extern NativeString Postfix;

// The folder the outputs go into; empty: each beside its input.
extern NativeString OutputFolder;

