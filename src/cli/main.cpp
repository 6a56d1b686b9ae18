// vantrel-cli: cleans GPS logs from a script. The files named on the command
// line form one batch.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ConsoleText.h"
#include "ConsoleUserInterface.h"
#include "ConvertFile.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "RunningMark.h"
#include "UserLocale.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

enum ExitStatus : int {
  AllConverted = 0,
  SomeFailed = 1,
  UsageError = 2,
  Interrupted = 130,
};

constexpr const char* UsageText =
    "Usage: vantrel-cli [--postfix TEXT] FILE...\n"
    "Keeps the NMEA 0183 sentences with a correct checksum from each FILE and\n"
    "writes them, one per line, beside it: track.nmea gives track_T.nmea.\n"
    "\n"
    "  --postfix TEXT  inserted before the extension of each output (default _T)\n"
    "  --help          shows this text\n"
    "\n"
    "Exit status: 0 every file converted, 1 a file failed or held no sentence,\n"
    "2 usage error, 130 interrupted by Ctrl+C.\n";

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AbortRequested = true;
  return TRUE;
}
void CatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
#else
void OnInterrupt(int) { AbortRequested = true; }
void CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }
bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }
#endif

struct TCommandLine {
  NativeString Postfix = NATIVE("_T");
  NativeString FileList;
  bool ShowHelp = false;
};

// Joins the files into one ";"-separated list; false on a usage error.
bool ParseCommandLine(const std::vector<NativeString>& arguments, TCommandLine& commandLine) {
  bool optionsEnded = false;
  bool anyFile = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const NativeString& argument = arguments[i];
    if (!optionsEnded && argument == NATIVE("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == NATIVE("--help") || argument == NATIVE("-h"))) {
      commandLine.ShowHelp = true;
    } else if (!optionsEnded && argument == NATIVE("--postfix")) {
      if (++i == arguments.size()) return false;
      commandLine.Postfix = arguments[i];
    } else if (!optionsEnded && argument.starts_with(NATIVE("--"))) {
      return false;
    } else {
      if (anyFile) commandLine.FileList += NATIVE(';');
      commandLine.FileList += argument;
      anyFile = true;
    }
  }
  return anyFile || commandLine.ShowHelp;
}

int Run(const std::vector<NativeString>& arguments) {
  MarkRunning();
  TCommandLine commandLine;
  if (!ParseCommandLine(arguments, commandLine)) {
    std::fputs(UsageText, stderr);
    return UsageError;
  }
  if (commandLine.ShowHelp) {
    std::fputs(UsageText, stdout);
    return AllConverted;
  }

  Postfix = commandLine.Postfix;
  DecimalSeparator = UserDecimalSeparator();
  CatchInterrupt();

  TConsoleUserInterface console(stdout, stderr, IsTerminal(stderr));
  const TBatchResult result = ConvertFiles(console, commandLine.FileList);
  console.Finish();
  if (result.Aborted) return Interrupted;
  return result.Succeeded == result.Converted ? AllConverted : SomeFailed;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return Run(std::vector<NativeString>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv) {
  return Run(std::vector<NativeString>(argv + 1, argv + argc));
}
#endif
