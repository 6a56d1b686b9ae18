#pragma once
// The console tool's arguments: options, then the files, one argument one
// file, never split or trimmed.

#include <vector>

#include "BatchSettings.h"
#include "system/NativeText.h"

// The name that stands for standard input and output.
inline constexpr NativeStringView StandardStreamName = NATIVE("-");

// How the account of each input is shown on the report stream.
enum class TStatsForm { None, Text, Json };

struct TCommandLine {
  NativeString Postfix{DefaultPostfix};
  NativeString OutputFolder;  // empty: each output beside its input
  TStatsForm Stats = TStatsForm::None;
  NativeString RejectsPath;  // empty: no list of the lines not kept; "-": standard error
  std::vector<NativeString> Files;
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// Fills commandLine; on a usage error returns the message that says what is
// wrong, and an empty text otherwise.
NativeString ParseCommandLine(const std::vector<NativeString>& arguments, TCommandLine& commandLine);
