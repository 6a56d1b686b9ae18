#include "ConvertFile.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "BatchSettings.h"
#include "Percentage.h"
#include "output/OutputFile.h"
#include "scan/SentenceScanner.h"
#include "system/FileNames.h"
#include "system/SystemError.h"

namespace {

constexpr NativeStringView LineBreak = NATIVE("\r\n");

// Closes the input in every outcome that follows a successful open.
class TInputFileCloser {
public:
  TInputFileCloser() = default;
  TInputFileCloser(const TInputFileCloser&) = delete;
  TInputFileCloser& operator=(const TInputFileCloser&) = delete;
  ~TInputFileCloser() { CloseFile(InputFile); }
};

// The progress text of one file. The percentage moves only when a block is
// read, so a sentence of the same block costs a comparison; the text is
// rebuilt only when its digits change.
class TProgressText {
public:
  explicit TProgressText(NativeStringView fileName) : FFileName(fileName), FKey(Key()) {}

  // Looked at after every sentence, and true when the text may have changed
  // since it last looked: at first, once per block, and when the user's
  // decimal separator has changed. The check stays inline, the rest apart.
  bool Renew() {
    if (!FText.empty() && BytesRead == FTextBytesRead && DecimalSeparator == FSeparator) return false;
    Refresh();
    return true;
  }

  const NativeString& Text() const { return FText; }

  // Whether the percentage has moved from the text handed out last, or from
  // where the reading began.
  bool Moved() const { return Key() != FKey; }

private:
  // An input of unknown size (a pipe) shows the bytes read instead.
  static bool SizeKnown() { return InputSize != 0; }
  static std::uint64_t Key() { return SizeKnown() ? PercentageKey(BytesRead, InputSize) : BytesRead; }

  __attribute__((noinline)) void Refresh() {
    FTextBytesRead = BytesRead;
    const std::uint64_t key = Key();
    if (FText.empty() || key != FKey || DecimalSeparator != FSeparator) Build(key);
  }

  void Build(std::uint64_t key) {
    FKey = key;
    FSeparator = DecimalSeparator;
    FText.clear();
    FText += NATIVE(' ');
    FText += FFileName;
    FText += NATIVE("  Reading (");
    FText += SizeKnown() ? FormatPercentage(BytesRead, InputSize, FSeparator) + NATIVE("%")
                         : DecimalText(static_cast<std::int64_t>(BytesRead)) + NATIVE(" bytes");
    FText += NATIVE(')');
  }

  NativeString FFileName;
  NativeString FText;
  std::uint64_t FTextBytesRead = 0;  // BytesRead when Text last looked
  std::uint64_t FKey;
  NativeChar FSeparator = 0;
};

// The conversion's calls of the user interface while it reads: after every
// sentence, and as a heartbeat where no sentence comes.
class TReadingProgress {
public:
  TReadingProgress(TUserInterface& ui, NativeStringView fileName) : FUi(ui), FText(fileName), FYieldedAt(BytesRead) {}

  // The text is handed on only when it may have changed, which spares the
  // user interface a copy per sentence; the yield stays.
  void ShowSentence() {
    if (FText.Renew()) FUi.SetStatusText(FText.Text());
    Yield();
  }

  // At the end of a block: only if no sentence has yielded since it was read.
  void ShowBlockUsedUp() {
    if (BytesRead != FYieldedAt) Beat();
  }

  // While the input or the output waits, or between blocks.
  void Beat() {
    if (FText.Moved() && FText.Renew()) FUi.SetStatusText(FText.Text());
    Yield();
  }

private:
  void Yield() {
    FUi.YieldToUserInterface();
    FYieldedAt = BytesRead;
  }

  TUserInterface& FUi;
  TProgressText FText;
  std::uint64_t FYieldedAt;
};

NativeString ReportLine(NativeStringView text, NativeStringView path) {
  return NativeString(text) + NativeString(path) + NativeString(LineBreak);
}

// Shows and writes every sentence of a block; a sentence found just before an
// abort is not written.
class TSentencesToWriter final : public TSentenceSink {
public:
  TSentencesToWriter(TReadingProgress& progress, TSentenceWriter& writer) : FProgress(progress), FWriter(writer) {}

  bool Take(std::string_view sentence) override {
    // Shown first, so that an output that cannot take it keeps this text.
    FProgress.ShowSentence();
    if (AbortRequested) return false;
    FWriterFailed = !FWriter.Append(sentence);
    return !FWriterFailed;
  }

  bool WriterFailed() const { return FWriterFailed; }

private:
  TReadingProgress& FProgress;
  TSentenceWriter& FWriter;
  bool FWriterFailed = false;
};

// A stream's sentences are handed on before a read once the first of them
// has waited this long; as a read waits at most InputWaitMilliseconds, each
// reaches the output well within StreamLatency of the read of its line end,
// whatever comes between sentences. A file's go in full chunks.
constexpr auto StreamHandOverAge = std::chrono::milliseconds(InputWaitMilliseconds);
static_assert(StreamHandOverAge + std::chrono::milliseconds(InputWaitMilliseconds) <= StreamLatency / 2);

// Reads to the end of the input or to an abort, handing every sentence to
// the writer; false when the writer failed first.
bool ReadAllSentences(TReadingProgress& progress, TSentenceWriter& writer) {
  std::string candidate;
  TSentencesToWriter sentences(progress, writer);
  while (!AbortRequested) {
    switch (ReadSentencesInBlock(InputFile, candidate, sentences)) {
    case TScanStep::Stopped:
      if (sentences.WriterFailed()) return false;
      break;
    case TScanStep::BlockUsedUp:
      progress.ShowBlockUsedUp();
      break;
    case TScanStep::ReadUsedUp:
      progress.ShowBlockUsedUp();
      if (InputFile.MayWait && !writer.HandOverGathered(StreamHandOverAge)) return false;
      break;
    case TScanStep::InputWaiting:
      progress.Beat();
      if (!writer.HandOverGathered()) return false;
      break;
    case TScanStep::InputEnd:
      return true;
    }
  }
  return true;
}

// Runs a conversion's body; a failed read or allocation fails the file alone,
// with its report line.
template <typename TBody>
std::int64_t Guarded(TUserInterface& ui, const NativeString& inputPath, const TBody& body) {
  try {
    return body();
  } catch (const EInOutError& error) {
    ui.AppendFailureLine(ReportLine(NATIVE("* File read error: "), inputPath), error.ErrorCode);
  } catch (const std::bad_alloc&) {
    ui.AppendReportLine(ReportLine(NATIVE("* Not enough memory: "), inputPath));
  } catch (const std::system_error&) {
    // A worker thread that the system could not start.
    ui.AppendReportLine(ReportLine(NATIVE("* Not enough memory: "), inputPath));
  }
  return FileFailed;
}

// The first report line of an input, once nothing can fail its open.
void ReportOpen(TUserInterface& ui, const NativeString& inputPath) {
  ui.AppendReportLine(NATIVE("File open: ") + inputPath);
}

// An output that keeps the system's reason for its first failure, taken on
// the thread that met it (the writer's worker).
class TReasonKeepingOutput final : public TOutputFile {
public:
  TReasonKeepingOutput(std::unique_ptr<TOutputFile> output, std::atomic<TSystemError>& reason)
      : FOutput(std::move(output)), FReason(reason) {}

  bool Write(std::string_view bytes) override {
    return Kept([&] { return FOutput->Write(bytes); });
  }
  bool Commit() override {
    return Kept([&] { return FOutput->Commit(); });
  }

private:
  template <typename TStep>
  bool Kept(const TStep& step) {
    ClearSystemError();
    const bool done = step();
    if (!done && FReason == 0) FReason = LastSystemError();
    return done;
  }

  std::unique_ptr<TOutputFile> FOutput;
  std::atomic<TSystemError>& FReason;
};

// The status text of an input being opened, which also stays after an input
// without a sentence.
NativeString OpeningText(NativeStringView fileName) {
  NativeString text(1, NATIVE(' '));
  text += fileName;
  text += NATIVE("  Open");
  return text;
}

// ConvertStream's body, for callers that guard it and have reported the open.
// ofFile: the output is a file (see TSentenceWriter).
std::int64_t ConvertOpenInput(TUserInterface& ui, const NativeString& inputPath, const NativeString& outputPath,
                              const TCreateOutput& createOutput, std::string_view preamble, bool ofFile) {
  const TReadAheadScope readingAhead;
  const NativeString fileName = ExtractFileName(inputPath);
  TReadingProgress progress(ui, fileName);
  std::atomic<TSystemError> writeFailure{0};
  const TCreateOutput createKeepingReason = [&]() -> std::unique_ptr<TOutputFile> {
    ClearSystemError();
    auto output = createOutput();
    if (!output) {
      writeFailure = LastSystemError();
      return nullptr;
    }
    return std::make_unique<TReasonKeepingOutput>(std::move(output), writeFailure);
  };
  TSentenceWriter writer(
      createKeepingReason, preamble, [&] { progress.Beat(); }, AbortRequested, ofFile);
  const bool writing = ReadAllSentences(progress, writer);
  if (AbortRequested) return AbortedByUser;
  if (writing && writer.Count() == 0) {
    // The heartbeat of a long read may have shown its progress meanwhile.
    ui.SetStatusText(OpeningText(fileName));
    ui.AppendReportLine(NATIVE("* There is no effective data.") + NativeString(LineBreak));
    return NoSentence;
  }
  // Built first: once the output is in place, nothing may fail.
  const NativeString completed = NATIVE("Completed: ") + outputPath + NATIVE("   ") + DecimalText(writer.Count()) +
                                 NATIVE(" lines") + NativeString(LineBreak);
  if (!writing || !writer.Commit()) {
    // The last write, held up by the output's reader, gave way to the abort.
    if (AbortRequested) return AbortedByUser;
    ui.AppendFailureLine(ReportLine(FileWriteErrorText, outputPath), writeFailure);
    return FileFailed;
  }
  ui.AppendReportLine(completed);
  ui.SetStatusText(NativeString());
  return writer.Count();
}

}  // namespace

std::int64_t ConvertStream(TUserInterface& ui, const NativeString& inputPath, const NativeString& outputPath,
                           const TCreateOutput& createOutput, std::string_view preamble) {
  return Guarded(ui, inputPath, [&] {
    ReportOpen(ui, inputPath);
    return ConvertOpenInput(ui, inputPath, outputPath, createOutput, preamble, false);
  });
}

bool OpenReported(TUserInterface& ui, const NativeString& inputPath, const std::function<bool()>& open) {
  const NativeString fileName = ExtractFileName(inputPath);
  ui.SetStatusText(OpeningText(fileName));
  ui.YieldToUserInterface();
  ClearSystemError();
  if (open()) return true;
  const TSystemError reason = LastSystemError();
  ui.SetStatusText(NATIVE("  Can not open: ") + fileName);
  ui.AppendFailureLine(ReportLine(NATIVE("* Can not open: "), inputPath), reason);
  return false;
}

std::int64_t ConvertFile(TUserInterface& ui, const NativeString& path) {
  if (!OpenReported(ui, path, [&] { return OpenInputFile(path); })) return FileFailed;
  const TInputFileCloser closer;
  return Guarded(ui, path, [&] {
    ReportOpen(ui, path);
    // Named here, so that a failure to name it fails this file alone.
    const NativeString outputPath = OutputPath(path, Postfix, OutputFolder);
    return ConvertOpenInput(
        ui, path, outputPath, [&] { return CreateOutputFile(outputPath, InputFile); }, OutputFilePreamble(), true);
  });
}
