#include "ConsoleUserInterface.h"

#include "BatchSettings.h"
#include "SystemErrorText.h"

namespace {

// Redrawing a terminal line per sentence would cost more than the scan.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

constexpr NativeStringView EraseLine = NATIVE("\r\033[K");

// A carriage return, then blanks over count characters.
NativeString BlankLine(std::size_t count) {
  NativeString line(count + 1, NATIVE(' '));
  line.front() = NATIVE('\r');
  return line;
}

}  // namespace

TConsoleUserInterface::TConsoleUserInterface(TConsoleStream& report, TConsoleStream& status,
                                             const std::atomic<bool>& interrupted)
    : FReport(report), FStatus(status), FInterrupted(interrupted) {}

void TConsoleUserInterface::SetStatusText(const NativeString& text) {
  // The conversion may hand on again the text it showed last.
  if (text != FStatusText) FStatusText = text;
  if (!FStatus.IsInteractive()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastDrawn < ProgressInterval) return;
  FLastDrawn = now;
  DrawProgressLine();
}

NativeString TConsoleUserInterface::StatusText() const { return FStatusText; }

void TConsoleUserInterface::AppendReportLine(const NativeString& text) {
  EraseProgressLine();
  // The report window shows a CR LF inside the text as a line break.
  NativeStringView rest = text;
  for (std::size_t lineEnd; (lineEnd = rest.find(NATIVE("\r\n"))) != NativeStringView::npos;) {
    FReport.Write(rest.substr(0, lineEnd));
    FReport.Write(NATIVE("\n"));
    rest.remove_prefix(lineEnd + 2);
  }
  FReport.Write(rest);
  FReport.Write(NATIVE("\n"));
  FReport.Flush();
}

void TConsoleUserInterface::AppendFailureLine(const NativeString& text, TSystemError reason) {
  AppendReportLine(WithReason(text, reason));
}

// An interrupt that came before the batch cleared the abort flag still
// stops it here, at its first yield.
void TConsoleUserInterface::YieldToUserInterface() {
  if (FInterrupted) AbortRequested = true;
}

// Without escape sequences, blanks cover what is left of a longer line.
void TConsoleUserInterface::DrawProgressLine() {
  const std::size_t length = DisplayLength(FStatusText);
  if (FStatus.TakesEscapes() || length < FDrawnLength)
    ClearLine();
  else
    FStatus.Write(NATIVE("\r"));
  FStatus.Write(FStatusText);
  FStatus.Flush();
  FDrawnLength = length;
}

void TConsoleUserInterface::EraseProgressLine() {
  if (FDrawnLength == 0) return;
  ClearLine();
  FDrawnLength = 0;
}

// Leaves the cursor at the start of an empty line.
void TConsoleUserInterface::ClearLine() {
  if (FStatus.TakesEscapes()) {
    FStatus.Write(EraseLine);
  } else {
    FStatus.Write(BlankLine(FDrawnLength));
    FStatus.Write(NATIVE("\r"));
  }
}

void TConsoleUserInterface::Finish() {
  EraseProgressLine();
  FStatus.Write(FStatusText);
  FStatus.Write(NATIVE("\n"));
  FStatus.Flush();
}
