// vantrel-cli: cleans GPS logs from a script. The files named on the command
// line form one batch.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "AccountJson.h"
#include "AccountText.h"
#include "BatchSettings.h"
#include "CommandLine.h"
#include "ConsoleInterrupt.h"
#include "ConsoleStream.h"
#include "ConsoleUserInterface.h"
#include "ConvertFile.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "RejectsList.h"
#include "RunningMark.h"
#include "StandardStreams.h"
#include "Version.h"
#include "Wildcards.h"
#include "scan/SentenceScanner.h"
#include "system/FileAccess.h"
#include "system/UserLocale.h"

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
    "  --stats              after each file's report, the account of its lines: how\n"
    "                       many were kept, why the others were dropped, where the\n"
    "                       first of each reason stands, what became of the bytes\n"
    "  --stats=json         the same account as one line of JSON\n"
    "  --rejects PATH       lists every line that was not kept in PATH, with its line\n"
    "                       number, offset, reason and bytes (PATH - standard error)\n"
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

std::FILE* OpenForWriting(const NativeString& path) {
#ifdef _WIN32
  return _wfopen(LongPathForm(path).c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// The account of each input read to its end, after its report, and the
// batch's total; the rejects of each input under its name.
class TLogAccountReport {
public:
  TLogAccountReport(TStatsForm form, TRejectsList* rejects) : FForm(form), FRejects(rejects) {}

  std::int64_t Convert(TUserInterface& ui, const NativeString& path, const TConvertEntry& convert) {
    if (FRejects) FRejects->BeginInput(path);
    TLogAccount account;
    std::int64_t result;
    bool covered;
    {
      const TLogAccountScope accounting(account, FRejects);
      result = convert(ui, path);
      covered = accounting.InputCovered();
    }
    if (FRejects && !FRejects->Flush()) FRejectsFailed = true;
    if (!covered) return result;
    FBatch.AddUp(account, FNames.size());
    FNames.push_back(path);
    if (FForm == TStatsForm::Text) ui.AppendReportLine(InputAccountText(account, path));
    if (FForm == TStatsForm::Json) ui.AppendReportLine(Native(InputAccountJson(account, path)));
    return result;
  }

  void ShowBatch(TUserInterface& ui, std::size_t files) const {
    if (files < 2) return;
    if (FForm == TStatsForm::Text) ui.AppendReportLine(BatchAccountText(FBatch, FNames));
    if (FForm == TStatsForm::Json) ui.AppendReportLine(Native(BatchAccountJson(FBatch, FNames)));
  }

  bool RejectsFailed() const { return FRejectsFailed; }

private:
  static NativeString Native(const std::string& ascii) { return NativeString(ascii.begin(), ascii.end()); }

  TStatsForm FForm;
  TRejectsList* FRejects;
  TLogAccount FBatch;
  std::vector<NativeString> FNames;  // of the inputs in the batch's account
  bool FRejectsFailed = false;
};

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

  // The list of the lines not kept is made new, never over an input.
  const NativeString& rejectsPath = commandLine.RejectsPath;
  const bool rejectsAside = rejectsPath == StandardStreamName;
  std::FILE* rejectsFile = nullptr;
  if (!rejectsPath.empty()) {
    if (!rejectsAside && NamesAnInput(rejectsPath, files)) {
      err->Write(NATIVE("vantrel-cli: --rejects names an input: ") + rejectsPath + NATIVE("\n"));
      return SomeFailed;
    }
    rejectsFile = rejectsAside ? stderr : OpenForWriting(rejectsPath);
    if (!rejectsFile) {
      err->Write(NATIVE("vantrel-cli: cannot write the rejects into ") + rejectsPath + NATIVE("\n"));
      return SomeFailed;
    }
  }
  std::optional<TRejectsList> rejects;
  if (rejectsAside && err->IsInteractive())
    rejects.emplace(*err);
  else if (rejectsFile)
    rejects.emplace(rejectsFile);
  TLogAccountReport accounts(commandLine.Stats, rejects ? &*rejects : nullptr);
  const bool accounting = commandLine.Stats != TStatsForm::None || rejects;

  // With "-" standard output carries the sentences, so the report goes aside.
  const bool filtering = std::find(files.begin(), files.end(), StandardStreamName) != files.end();
  if (filtering) UseBinaryStandardStreams();
  TFinalStatusOnly finalStatus(*err);
  TConsoleUserInterface console(filtering ? *err : *out, rejectsAside ? finalStatus : *err, InterruptReceived);
  const TConvertEntry convert = [filtering](TUserInterface& ui, const NativeString& path) {
    if (path == StandardStreamName) return ConvertStandardInput(ui);
    return filtering ? ConvertFileBesideStandardInput(ui, path) : ConvertFile(ui, path);
  };
  const TBatchResult result = ConvertFiles(console, files, [&](TUserInterface& ui, const NativeString& path) {
    return accounting ? accounts.Convert(ui, path, convert) : convert(ui, path);
  });
  if (!result.Aborted) accounts.ShowBatch(console, files.size());
  bool rejectsWritten = !accounts.RejectsFailed();
  if (rejectsFile && !rejectsAside && std::fclose(rejectsFile) != 0) rejectsWritten = false;
  if (!rejectsWritten) console.AppendReportLine(NATIVE("* File write error: ") + rejectsPath);
  console.Finish();
  if (result.Aborted) return InterruptedExitStatus();
  return result.Succeeded == result.Converted && rejectsWritten ? AllConverted : SomeFailed;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(std::vector<NativeString>(argv + 1, argv + argc)); }
#else
int main(int argc, char** argv) { return Run(std::vector<NativeString>(argv + 1, argv + argc)); }
#endif
