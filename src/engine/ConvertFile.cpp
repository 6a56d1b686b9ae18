#include "ConvertFile.h"

#include <cstdint>
#include <string>

#include "FileNames.h"
#include "OutputFile.h"
#include "Percentage.h"
#include "SentenceList.h"
#include "SentenceScanner.h"

std::atomic<bool> AbortRequested{false};
NativeString Postfix;
NativeString OutputFolder;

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
// read, so the text is rebuilt then and handed out as it stands in between.
class TProgressText {
public:
  explicit TProgressText(NativeStringView fileName) : FFileName(fileName) {}

  const NativeString& Text() {
    if (FText.empty() || BytesRead != FBytesRead || DecimalSeparator != FSeparator) {
      FBytesRead = BytesRead;
      FSeparator = DecimalSeparator;
      FText.clear();
      FText += NATIVE(' ');
      FText += FFileName;
      FText += NATIVE("  Reading (");
      FText += FormatPercentage(FBytesRead, InputSize, FSeparator);
      FText += NATIVE("%)");
    }
    return FText;
  }

private:
  NativeStringView FFileName;
  NativeString FText;
  std::uint64_t FBytesRead = 0;
  NativeChar FSeparator = 0;
};

void ReadAllSentences(TUserInterface& ui, TSentenceList& lines, NativeStringView fileName) {
  std::string sentence;
  TProgressText progress(fileName);
  while (!InputEnded && !AbortRequested) {
    ReadSentence(InputFile, sentence);
    if (InputEnded) break;
    lines.Append(sentence);
    ui.SetStatusText(progress.Text());
    ui.YieldToUserInterface();
  }
}

bool WriteOutputFile(const NativeString& outputPath, const TSentenceList& lines) {
  const auto output = CreateOutputFile(outputPath, InputFile);
  if (!output) return false;
  for (const std::string& chunk : lines.Chunks())
    if (!output->Write(chunk)) return false;
  return output->Commit();
}

}  // namespace

int ConvertFile(TUserInterface& ui, const NativeString& path) {
  const NativeString fileName = ExtractFileName(path);
  ui.SetStatusText(NATIVE(" ") + fileName + NATIVE("  Open"));
  ui.YieldToUserInterface();

  if (!OpenInputFile(path)) {
    ui.SetStatusText(NATIVE("  Can not open: ") + fileName);
    ui.AppendReportLine(NATIVE("* Can not open: ") + path + NativeString(LineBreak));
    return FileFailed;
  }
  const TInputFileCloser closer;
  ui.AppendReportLine(NATIVE("File open: ") + path);
  const NativeString outputPath = OutputPath(path, Postfix, OutputFolder);

  // The whole output stays in memory until the input has been read.
  TSentenceList lines(OutputFilePreamble());
  try {
    ReadAllSentences(ui, lines, fileName);
  } catch (const EInOutError&) {
    ui.AppendReportLine(NATIVE("* File read error: ") + path + NativeString(LineBreak));
    return FileFailed;
  }

  if (AbortRequested) return AbortedByUser;
  const int lineCount = lines.Count();
  if (lineCount == 0) {
    ui.AppendReportLine(NATIVE("* There is no effective data.") + NativeString(LineBreak));
    return NoSentence;
  }
  if (!WriteOutputFile(outputPath, lines)) {
    ui.AppendReportLine(NATIVE("* File write error: ") + outputPath + NativeString(LineBreak));
    return FileFailed;
  }
  ui.AppendReportLine(NATIVE("Completed: ") + outputPath + NATIVE("   ") + DecimalText(lineCount) +
                      NATIVE(" lines") + NativeString(LineBreak));
  ui.SetStatusText(NativeString());
  return lineCount;
}
