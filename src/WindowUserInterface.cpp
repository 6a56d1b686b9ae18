/*
 * Keeps the engine's status text in FStatusText and lets it reach the status bar only through
 * ShowStatusText, which runs on a throttled yield, on showing the report and at batch end. Report
 * lines go straight to FormReport, and SetBusyCursor zeroes both timers so a new batch yields at
 * once.
 */
#include "WindowUserInterface.h"

#include "Application.h"
#include "Report.h"

TWindowUserInterface::TWindowUserInterface(TStatusBar& statusBar) : FStatusBar(statusBar) {}

void TWindowUserInterface::SetStatusText(const NativeString& text) { FStatusText = text; }

void TWindowUserInterface::ShowStatusText() {
  if (FStatusBar.Text() != FStatusText) FStatusBar.SetText(FStatusText);
}

void TWindowUserInterface::AppendReportLine(const NativeString& text) { FormReport->AppendReportLine(text); }

void TWindowUserInterface::ClearReportLog() { FormReport->ClearReportLog(); }

void TWindowUserInterface::ShowReportWindow() {
  ShowStatusText();
  FormReport->ShowReport();
}

void TWindowUserInterface::YieldToUserInterface() {
  const ULONGLONG now = GetTickCount64();
  // Unsigned subtraction: after SetBusyCursor FLastYield is 0, so now minus 0 is the uptime and
  // passes. A yield at 1000 followed by one at 1010 gives 10, below 15, and returns without
  // touching status or messages.
  if (now - FLastYield < YieldInterval) return;
  FLastYield = now;
  if (now - FLastStatus >= StatusInterval) {
    FLastStatus = now;
    ShowStatusText();
  }
  Application.ProcessMessages();
}

void TWindowUserInterface::SetBusyCursor() {
  // A batch starts: its first yield dispatches at once, whatever came before.
  FLastYield = 0;
  FLastStatus = 0;
  Application.SetBusyCursor();
}

void TWindowUserInterface::RestoreCursor() {
  ShowStatusText();
  Application.RestoreCursor();
}
