/*
 * Adds task-bar progress and flashing to the status handling. ShowStatusText is the one point
 * where both the status text and the reading percent reach the screen, from throttled yields, the
 * report display and the batch end. The pace comes from the constructor, so the intervals can
 * differ per instance.
 */
#include "WindowUserInterface.h"

#include <algorithm>

#include "Application.h"
#include "Percentage.h"
#include "Report.h"
#include "scan/SentenceScanner.h"

TWindowUserInterface::TWindowUserInterface(TStatusBar& statusBar, TTaskbarButton& taskbarButton,
                                           TUserInterfacePace pace)
    : FStatusBar(statusBar), FTaskbarButton(taskbarButton), FPace(pace) {}

void TWindowUserInterface::SetStatusText(const NativeString& text) { FStatusText = text; }

void TWindowUserInterface::ShowStatusText() {
  if (FStatusBar.Text() != FStatusText) FStatusBar.SetText(FStatusText);
  ShowReadingPercent();
}

void TWindowUserInterface::ShowReadingPercent() {
  // Between files the scanner still holds the last one's figures; an input of
  // unknown size has no percent.
  if (!InputFile.IsOpen() || InputSize == 0) return;
  // The tenths of the status text's percentage, so the same whole percent.
  const int percent = static_cast<int>(std::min<std::uint64_t>(PercentageKey(BytesRead, InputSize) / 10, 100));
  // An unchanged percent skips the task-bar call. Because SetBusyCursor sets -1, the batch's first
  // percent, even 0, is always sent.
  if (percent == FShownPercent) return;
  FShownPercent = percent;
  FTaskbarButton.SetProgressValue(percent);
}

void TWindowUserInterface::AppendReportLine(const NativeString& text) { FormReport->AppendReportLine(text); }

void TWindowUserInterface::ClearReportLog() { FormReport->ClearReportLog(); }

void TWindowUserInterface::ShowReportWindow() {
  ShowStatusText();
  FTaskbarButton.SetProgressState(TTaskbarProgress::Error);
  FormReport->ShowReport(TActivation::KeepFocus);
  // The button flashes only when the program is not in the foreground.
  CallBackUnlessInForeground();
}

void TWindowUserInterface::YieldToUserInterface() {
  const ULONGLONG now = GetTickCount64();
  // With a zero pace, the difference is never below 0, so every yield dispatches the messages and
  // shows the status.
  if (now - FLastYield < FPace.YieldInterval) return;
  FLastYield = now;
  if (now - FLastStatus >= FPace.StatusInterval) {
    FLastStatus = now;
    ShowStatusText();
  }
  Application.ProcessMessages();
}

void TWindowUserInterface::SetBusyCursor() {
  // A batch starts: its first yield dispatches at once, whatever came before.
  FLastYield = 0;
  FLastStatus = 0;
  // Without this reset, a file starting at the percent the last batch ended on would never be
  // sent.
  FShownPercent = -1;
  Application.SetBusyCursor();
}

void TWindowUserInterface::RestoreCursor() {
  ShowStatusText();
  // The final status and percent are shown first, then the progress indicator is cleared.
  FTaskbarButton.SetProgressState(TTaskbarProgress::None);
  CallBackUnlessInForeground();
  Application.RestoreCursor();
}

void TWindowUserInterface::CallBackUnlessInForeground() {
  if (!FTaskbarButton.ProgramInForeground()) FTaskbarButton.Flash();
}
