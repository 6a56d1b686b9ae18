#include "ConsoleUserInterface.h"

#include "ConsoleText.h"

namespace {

// Redrawing a terminal line per sentence would cost more than the scan.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

}  // namespace

TConsoleUserInterface::TConsoleUserInterface(std::FILE* report, std::FILE* status, bool statusIsTerminal)
    : FReport(report), FStatus(status), FStatusIsTerminal(statusIsTerminal) {}

void TConsoleUserInterface::SetStatusText(const NativeString& text) {
  FStatusText = text;
  if (!FStatusIsTerminal) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastDrawn < ProgressInterval) return;
  FLastDrawn = now;
  DrawProgressLine();
}

NativeString TConsoleUserInterface::StatusText() const { return FStatusText; }

void TConsoleUserInterface::AppendReportLine(const NativeString& text) {
  if (FProgressShown) {
    std::fputs("\r\033[K", FStatus);
    FProgressShown = false;
  }
  // The report window shows a CR LF inside the text as a line break.
  NativeStringView rest = text;
  for (std::size_t lineEnd; (lineEnd = rest.find(NATIVE("\r\n"))) != NativeStringView::npos;) {
    WriteConsoleText(FReport, rest.substr(0, lineEnd));
    std::fputc('\n', FReport);
    rest.remove_prefix(lineEnd + 2);
  }
  WriteConsoleText(FReport, rest);
  std::fputc('\n', FReport);
  std::fflush(FReport);
}

void TConsoleUserInterface::YieldToUserInterface() {}

void TConsoleUserInterface::DrawProgressLine() {
  std::fputs("\r\033[K", FStatus);
  WriteConsoleText(FStatus, FStatusText);
  std::fflush(FStatus);
  FProgressShown = !FStatusText.empty();
}

void TConsoleUserInterface::Finish() {
  if (FProgressShown) std::fputs("\r\033[K", FStatus);
  WriteConsoleText(FStatus, FStatusText);
  std::fputc('\n', FStatus);
  std::fflush(FStatus);
  FProgressShown = false;
}
