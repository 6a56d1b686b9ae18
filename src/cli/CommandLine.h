#pragma once
// The console tool's arguments as GNU's getopt_long takes them: options, then
// the files, one argument one file, never split or trimmed.

#include <vector>

#include "BatchSettings.h"
#include "system/NativeText.h"

// The name that stands for standard input and output.
inline constexpr NativeStringView StandardStreamName = NATIVE("-");

// How the account of each input is shown: text beside the report, JSON on
// standard output.
enum class TStatsForm { None, Text, Json };

struct TCommandLine {
  NativeString Postfix{DefaultPostfix};
  NativeString OutputFolder;  // empty: each output beside its input
  TStatsForm Stats = TStatsForm::None;
  NativeString RejectsPath;  // empty: no list of the lines not kept; "-": standard error
  bool Sync = false;
  std::vector<NativeString> Files;
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// Fills commandLine; on a usage error returns the message that says what is
// wrong, and an empty text otherwise. Long options take their value after
// "=" or as the next argument (--stats only after "="), and may be shortened
// to any prefix that names one option alone; short ones take it joined
// (-oDIR) or as the next argument, and may be grouped (-ho). "--" ends the
// options, and "-" alone is a file. The output folder is not looked at here.
NativeString ParseCommandLine(const std::vector<NativeString>& arguments, TCommandLine& commandLine);
