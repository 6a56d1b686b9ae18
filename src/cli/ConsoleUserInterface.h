#pragma once
// The user-interface operations over a console: the report log goes to one
// stream line by line, the status text to another.

#include <atomic>
#include <chrono>

#include "ConsoleStream.h"
#include "UserInterface.h"

class TConsoleUserInterface final : public TUserInterface {
public:
  // An interactive status stream shows the status as a progress line;
  // otherwise only the final status text is printed, by Finish. Each yield
  // turns a raised interrupt into an abort of the batch.
  TConsoleUserInterface(TConsoleStream& report, TConsoleStream& status, const std::atomic<bool>& interrupted);

  void SetStatusText(const NativeString& text) override;
  NativeString StatusText() const override;
  void AppendReportLine(const NativeString& text) override;
  // The line with the reason behind its path.
  void AppendFailureLine(const NativeString& text, TSystemError reason) override;
  void ClearReportLog() override {}
  void ShowReportWindow() override {}
  void YieldToUserInterface() override;
  void SetBusyCursor() override {}
  void RestoreCursor() override {}

  // Prints the final status text as a line of its own.
  void Finish();

private:
  void DrawProgressLine();
  void EraseProgressLine();
  void ClearLine();

  TConsoleStream& FReport;
  TConsoleStream& FStatus;
  const std::atomic<bool>& FInterrupted;
  NativeString FStatusText;
  std::size_t FDrawnLength = 0;  // characters of the progress line on screen
  std::chrono::steady_clock::time_point FLastDrawn{};
};
