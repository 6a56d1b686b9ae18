#pragma once
// The user-interface operations over a console: the report log goes to
// standard output line by line, the status text to standard error.

#include <chrono>
#include <cstdio>

#include "UserInterface.h"

class TConsoleUserInterface final : public TUserInterface {
public:
  // With a terminal on standard error the status shows as a progress line;
  // otherwise only the final status text is printed, by Finish.
  TConsoleUserInterface(std::FILE* report, std::FILE* status, bool statusIsTerminal);

  void SetStatusText(const NativeString& text) override;
  NativeString StatusText() const override;
  void AppendReportLine(const NativeString& text) override;
  void ClearReportLog() override {}
  void ShowReportWindow() override {}
  void YieldToUserInterface() override;
  void SetBusyCursor() override {}
  void RestoreCursor() override {}

  // Prints the final status text as a line of its own.
  void Finish();

private:
  void DrawProgressLine();

  std::FILE* FReport;
  std::FILE* FStatus;
  bool FStatusIsTerminal;
  NativeString FStatusText;
  bool FProgressShown = false;
  std::chrono::steady_clock::time_point FLastDrawn{};
};
