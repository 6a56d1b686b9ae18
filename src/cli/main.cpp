// vantrel-cli: cleans GPS logs from a script. The files named on the command
// line form one batch.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BatchSettings.h"
#include "CommandLine.h"
#include "ConsoleInterrupt.h"
#include "ConsoleStream.h"
#include "ConsoleUserInterface.h"
#include "ConvertFile.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "RunningMark.h"
#include "StandardStreams.h"
#include "UserLocale.h"
#include "Version.h"
#include "Wildcards.h"

namespace {

enum ExitStatus : int {
  AllConverted = 0,
  SomeFailed = 1,
  UsageError = 2,
};

constexpr const char* UsageText =
    "Usage: vantrel-cli [OPTION]... FILE...\n"
    "Keeps the NMEA 0183 sentences with a correct checksum from each FILE and\n"
    "writes them, one per line, beside it: track.nmea gives track_T.nmea.\n"
    "Each argument is one file; on Windows * and ? in a file's name match files.\n"
    "FILE - reads standard input and writes the sentences to standard output.\n"
    "\n"
    "  --postfix TEXT       inserted before the extension of each output (default _T)\n"
    "  -o, --output-dir DIR writes the outputs into the existing folder DIR\n"
    "  --version            shows the version\n"
    "  -h, --help           shows this text\n"
    "  --                   ends the options: the arguments after it are files\n"
    "\n"
    "Exit status: 0 every file converted, 1 a file failed or held no sentence,\n"
#ifdef _WIN32
    "2 usage error, 130 interrupted by Ctrl+C.\n";
#else
    "2 usage error, 130 interrupted by Ctrl+C, 143 by SIGTERM, 129 by SIGHUP.\n";
#endif

// Tells a handler that waits for the batch, such as a closing console
// window's, that the run is over, on every way out of it.
struct TBatchEndReport {
  TBatchEndReport() = default;
  TBatchEndReport(const TBatchEndReport&) = delete;
  TBatchEndReport& operator=(const TBatchEndReport&) = delete;
  ~TBatchEndReport() { ReportBatchEnded(); }
};

int Run(const std::vector<NativeString>& arguments) {
  MarkRunning();
  // The handler first: an interrupt from here on is kept for the batch.
  CatchInterrupt();
  const TBatchEndReport batchEndReport;
  const auto out = OpenConsoleStream(stdout);
  const auto err = OpenConsoleStream(stderr);

  TCommandLine commandLine;
  const NativeString usageError = ParseCommandLine(arguments, commandLine);
  if (!usageError.empty()) {
    err->Write(NATIVE("vantrel-cli: ") + usageError + NATIVE("\n"));
    std::fputs(UsageText, stderr);
    return UsageError;
  }
  if (commandLine.ShowHelp) {
    std::fputs(UsageText, stdout);
    return AllConverted;
  }
  if (commandLine.ShowVersion) {
    std::fputs("vantrel-cli " VANTREL_VERSION_TEXT "\n", stdout);
    return AllConverted;
  }

  Postfix = commandLine.Postfix;
  OutputFolder = commandLine.OutputFolder;
  DecimalSeparator = UserDecimalSeparator();
  const std::vector<NativeString> files = ExpandWildcards(commandLine.Files);
  if (InterruptReceived) return InterruptedExitStatus();

  // With "-" standard output carries the sentences, so the report goes aside.
  const bool filtering = std::find(files.begin(), files.end(), StandardStreamName) != files.end();
  if (filtering) UseBinaryStandardStreams();
  TConsoleUserInterface console(filtering ? *err : *out, *err, InterruptReceived);
  const TBatchResult result = ConvertFiles(console, files, [filtering](TUserInterface& ui, const NativeString& path) {
    if (path == StandardStreamName) return ConvertStandardInput(ui);
    return filtering ? ConvertFileBesideStandardInput(ui, path) : ConvertFile(ui, path);
  });
  console.Finish();
  if (result.Aborted) return InterruptedExitStatus();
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
