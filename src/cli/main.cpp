// vantrel-cli: cleans GPS logs from a script. The files named on the command
// line form one batch.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "AccountReport.h"
#include "BatchSettings.h"
#include "CommandLine.h"
#include "ConsoleInterrupt.h"
#include "ConsoleStream.h"
#include "ConsoleUserInterface.h"
#include "ConvertFile.h"
#include "ConvertFiles.h"
#include "FileIdentity.h"
#include "Percentage.h"
#include "RejectsList.h"
#include "RunResults.h"
#include "RunningMark.h"
#include "StandardStreams.h"
#include "SystemErrorText.h"
#include "Version.h"
#include "Wildcards.h"
#include "output/OutputFile.h"
#include "scan/SentenceScanner.h"
#include "system/FileAccess.h"
#include "system/FileNames.h"
#include "system/UserLocale.h"

namespace {

enum ExitStatus : int {
  AllConverted = 0,
  SomeFailed = 1,  // an input could not be read, or an output or a stream not written
  UsageError = 2,
  SomeWithoutSentence = 3,  // and none failed
};

constexpr const char* UsageText =
    "Usage: vantrel-cli [OPTION]... FILE...\n"
    "Keeps the NMEA 0183 sentences with a correct checksum from each FILE and\n"
    "writes them, one per line, beside it: track.nmea gives track_T.nmea.\n"
    "Each argument is one file; on Windows * and ? in a file's name match files.\n"
    "FILE - reads standard input and writes the sentences to standard output.\n"
    "\n"
    "  -o, --output-dir=DIR    writes the outputs into the existing folder DIR\n"
    "      --postfix=TEXT      inserted before the extension of each output\n"
    "                          (default _T); empty only with -o\n"
    "      --stats[=FORM]      after each file's report, the account of its lines:\n"
    "                          how many were kept, why the others were dropped,\n"
    "                          where the first of each reason stands, what became\n"
    "                          of the bytes; FORM text (the default) beside the\n"
    "                          report, or json: a line of JSON on standard output\n"
    "      --rejects=PATH      lists every line that was not kept in PATH, with its\n"
    "                          line number, offset, reason and bytes (PATH -\n"
    "                          standard error)\n"
    "      --sync              puts every output onto the disk before it is\n"
    "                          reported Completed\n"
    "  -h, --help              shows this text\n"
    "      --version           shows the version\n"
    "  --                      ends the options: the arguments after it are files\n"
    "\n"
    "Standard output carries the sentences of FILE - and the JSON account alone;\n"
    "the report, the progress line and the text account go to standard error.\n"
    "\n"
    "Exit status:\n"
    "   0  every file made its output\n"
    "   1  a file could not be read, or an output or a stream not written\n"
    "   2  usage error\n"
    "   3  a file held no sentence, and none failed\n"
#ifdef _WIN32
    " 130  interrupted by Ctrl+C, Ctrl+Break or the console's closing\n";
#else
    " 130, 143, 129  ended by SIGINT (Ctrl+C), SIGTERM, SIGHUP, after its clean-up\n";
#endif

constexpr NativeStringView LineBreak = NATIVE("\r\n");

// The status stream of a run whose rejects go to standard error: the final
// status only, no progress line between the rejects.
class TFinalStatusOnly final : public TConsoleStream {
public:
  explicit TFinalStatusOnly(TConsoleStream& stream) : FStream(stream) {}
  void Write(NativeStringView text) override { FStream.Write(text); }
  void Flush() override { FStream.Flush(); }
  bool IsInteractive() const override { return false; }
  bool TakesEscapes() const override { return FStream.TakesEscapes(); }

private:
  TConsoleStream& FStream;
};

// Whether path is one of the files, which must never be written.
bool NamesAnInput(const NativeString& path, const std::vector<NativeString>& files) {
  return std::any_of(files.begin(), files.end(), [&](const NativeString& file) {
    std::error_code error;
    return file != StandardStreamName && std::filesystem::equivalent(path, file, error);
  });
}

// Whether a and b name one file, the same path or the same file under two.
bool NameOneFile(const NativeString& a, const NativeString& b) {
  if (NormalPath(a) == NormalPath(b)) return true;
  const auto first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

std::FILE* OpenForWriting(const NativeString& path) {
#ifdef _WIN32
  return _wfopen(LongPathForm(path).c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

void ReportOutOfMemory(TUserInterface& ui, const NativeString& path) {
  ui.AppendReportLine(NATIVE("* Not enough memory: ") + path + NativeString(LineBreak));
}

// How the files of the batch ended, for the exit status.
struct TOutcomes {
  bool Failed = false;
  bool WithoutSentence = false;

  void Count(std::int64_t result) {
    if (result == NoSentence) WithoutSentence = true;
    if (result == FileFailed) Failed = true;
  }
};

// Tells a handler that waits for the batch, such as a closing console
// window's, that the run is over, on every way out of it.
struct TBatchEndReport {
  TBatchEndReport() = default;
  TBatchEndReport(const TBatchEndReport&) = delete;
  TBatchEndReport& operator=(const TBatchEndReport&) = delete;
  ~TBatchEndReport() { ReportBatchEnded(); }
};

// "* File write error: " with what could not be written and the system's
// reason, on a stream of its own.
void ReportWriteError(TConsoleStream& stream, NativeStringView what, TSystemError reason) {
  stream.Write(NativeString(FileWriteErrorText) + NativeString(what) + ReasonSuffix(reason) + NATIVE("\n"));
  stream.Flush();
}

int ReportUsageError(TConsoleStream& err, const NativeString& problem) {
  err.Write(NATIVE("vantrel-cli: ") + problem + NATIVE("\nTry 'vantrel-cli --help' for more information.\n"));
  err.Flush();
  return UsageError;
}

// --help and --version: their text on standard output, checked.
int ShowText(TConsoleStream& err, const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return AllConverted;
  ReportWriteError(err, NATIVE("standard output"), LastSystemError());
  return SomeFailed;
}

// What stands at the output folder's path: missing (a usage error) or one
// that cannot be looked at, with the system's reason.
enum class TFolderFound { Folder, Missing, Unknown };
TFolderFound ExamineFolder(const NativeString& path, TSystemError& reason) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? TFolderFound::Folder : TFolderFound::Missing;
  reason = GetLastError();
  return reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND ? TFolderFound::Missing
                                                                          : TFolderFound::Unknown;
#else
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? TFolderFound::Folder : TFolderFound::Missing;
  reason = static_cast<TSystemError>(errno);
  return errno == ENOENT || errno == ENOTDIR ? TFolderFound::Missing : TFolderFound::Unknown;
#endif
}

// A file whose output this run has made already, or whose output would be
// the rejects list, fails before it is opened.
std::int64_t RefuseClash(TUserInterface& ui, const NativeString& path, const NativeString& outputPath,
                         const NativeString& owner) {
  ui.SetStatusText(NATIVE("  Output clash: ") + ExtractFileName(outputPath));
  ui.AppendReportLine(NATIVE("* Output clash: ") + outputPath + NATIVE(" is already ") + owner +
                      NATIVE(", not written for ") + path + NativeString(LineBreak));
  return FileFailed;
}

int Run(const std::vector<NativeString>& arguments) {
  MarkRunning();
  // The handler first: an interrupt from here on is kept for the batch.
  CatchInterrupt();
  const TBatchEndReport batchEndReport;
  const auto out = OpenConsoleStream(stdout);
  const auto err = OpenConsoleStream(stderr);

  TCommandLine commandLine;
  const NativeString usageError = ParseCommandLine(arguments, commandLine);
  if (!usageError.empty()) return ReportUsageError(*err, usageError);
  if (commandLine.ShowHelp) return ShowText(*err, UsageText);
  if (commandLine.ShowVersion) return ShowText(*err, "vantrel-cli " VANTREL_VERSION_TEXT "\n");

  if (!commandLine.OutputFolder.empty()) {
    TSystemError reason = 0;
    switch (ExamineFolder(commandLine.OutputFolder, reason)) {
    case TFolderFound::Folder:
      break;
    case TFolderFound::Missing:
      return ReportUsageError(*err, NATIVE("no such folder: ") + commandLine.OutputFolder);
    case TFolderFound::Unknown:
      err->Write(NATIVE("* Can not open: ") + commandLine.OutputFolder + ReasonSuffix(reason) + NATIVE("\n"));
      err->Flush();
      return SomeFailed;
    }
  }

  Postfix = commandLine.Postfix;
  OutputFolder = commandLine.OutputFolder;
  SyncOutputs = commandLine.Sync;
  DecimalSeparator = UserDecimalSeparator();
  const std::vector<NativeString> files = ExpandWildcards(commandLine.Files);
  if (InterruptReceived) return InterruptedExitStatus();
  const bool filtering = std::find(files.begin(), files.end(), StandardStreamName) != files.end();

  // The list of the lines not kept is made new, never over an input, an
  // output of the run or standard output's data.
  const NativeString& rejectsPath = commandLine.RejectsPath;
  const bool rejectsAside = rejectsPath == StandardStreamName;
  const auto refuseRejects = [&](const NativeString& problem) {
    err->Write(NATIVE("vantrel-cli: --rejects names ") + problem + NATIVE("\n"));
    err->Flush();
    return SomeFailed;
  };
  TRunResults results;
  std::FILE* rejectsFile = nullptr;
  if (!rejectsPath.empty()) {
    if (!rejectsAside) {
      if (NamesAnInput(rejectsPath, files)) return refuseRejects(NATIVE("an input: ") + rejectsPath);
      for (const NativeString& file : files) {
        if (file != StandardStreamName && NameOneFile(OutputPath(file, Postfix, OutputFolder), rejectsPath))
          return refuseRejects(NATIVE("an output: ") + rejectsPath + NATIVE(", the output of ") + file);
      }
      const auto standardOutput = StandardOutputIdentity();
      if ((filtering || commandLine.Stats == TStatsForm::Json) && standardOutput &&
          IdentityOf(rejectsPath) == standardOutput)
        return refuseRejects(NATIVE("standard output: ") + rejectsPath);
    }
    rejectsFile = rejectsAside ? stderr : OpenForWriting(rejectsPath);
    if (!rejectsFile) {
      // The C library's own allocation, or the system's refusal.
      const bool memory = errno == ENOMEM;
      const TSystemError reason = LastSystemError();
      if (memory) {
        err->Write(NATIVE("* Not enough memory: ") + rejectsPath + NATIVE("\n"));
        err->Flush();
      } else {
        ReportWriteError(*err, rejectsPath, reason);
      }
      return SomeFailed;
    }
    if (!rejectsAside) results.Add(rejectsPath, NATIVE("the rejects list"));
  }
  std::optional<TRejectsList> rejects;
  if (rejectsAside && err->IsInteractive())
    rejects.emplace(*err);
  else if (rejectsFile)
    rejects.emplace(rejectsFile);
  TOutcomes outcomes;
  TLogAccountReport accounts(commandLine.Stats, rejects ? &*rejects : nullptr, *out);
  const bool accounting = commandLine.Stats != TStatsForm::None || rejects;

  if (filtering) UseBinaryStandardStreams();
  TFinalStatusOnly finalStatus(*err);
  TConsoleUserInterface console(*err, rejectsAside ? finalStatus : *err, InterruptReceived);
  const TConvertEntry convert = [filtering](TUserInterface& ui, const NativeString& path) {
    if (path == StandardStreamName) return ConvertStandardInput(ui);
    return filtering ? ConvertFileBesideStandardInput(ui, path) : ConvertFile(ui, path);
  };
  const TConvertEntry convertOnce = [&](TUserInterface& ui, const NativeString& path) -> std::int64_t {
    if (path == StandardStreamName) return convert(ui, path);
    const NativeString outputPath = OutputPath(path, Postfix, OutputFolder);
    if (const auto owner = results.OwnerOf(outputPath)) return RefuseClash(ui, path, outputPath, *owner);
    const std::int64_t result = convert(ui, path);
    // A file reported completed stays so; the run fails.
    try {
      if (result > 0) results.Add(outputPath, NATIVE("the output of ") + path);
    } catch (const std::bad_alloc&) {
      outcomes.Failed = true;
      ReportOutOfMemory(ui, path);
    }
    return result;
  };
  const auto convertEntry = [&](TUserInterface& ui, const NativeString& path) {
    return accounting ? accounts.Convert(ui, path, convertOnce) : convertOnce(ui, path);
  };
  const TBatchResult result = ConvertFiles(console, files, [&](TUserInterface& ui, const NativeString& path) {
    std::int64_t converted = FileFailed;
    try {
      converted = convertEntry(ui, path);
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory(ui, path);
    }
    outcomes.Count(converted);
    return converted;
  });
  if (!result.Aborted) accounts.ShowBatch(console, files.size());
  bool rejectsWritten = !accounts.RejectsFailed();
  TSystemError rejectsReason = rejects ? rejects->FailureReason() : 0;
  if (rejectsFile && !rejectsAside && std::fclose(rejectsFile) != 0 && rejectsWritten) {
    rejectsWritten = false;
    rejectsReason = LastSystemError();
  }
  if (!rejectsWritten)
    console.AppendFailureLine(NativeString(FileWriteErrorText) + rejectsPath + NativeString(LineBreak), rejectsReason);
  console.Finish();

  // A stream that failed is told on the other one, which may still work.
  if (out->Failed()) ReportWriteError(*err, NATIVE("standard output"), out->FailureReason());
  if (err->Failed()) ReportWriteError(*out, NATIVE("standard error"), err->FailureReason());
  if (result.Aborted) return InterruptedExitStatus();
  if (outcomes.Failed || accounts.MemoryFailed() || !rejectsWritten || out->Failed() || err->Failed())
    return SomeFailed;
  return outcomes.WithoutSentence ? SomeWithoutSentence : AllConverted;
}

// A memory failure outside any file, where nothing is left to build a text
// with.
int RunGuarded(int argc, NativeChar** argv) {
  try {
    const int status = Run(std::vector<NativeString>(argv + 1, argv + argc));
    if (InterruptReceived && status == InterruptedExitStatus()) EndByInterrupt();
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("* Not enough memory\n", stderr);
    return SomeFailed;
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return RunGuarded(argc, argv); }
#else
int main(int argc, char** argv) { return RunGuarded(argc, argv); }
#endif
