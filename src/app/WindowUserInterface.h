#pragma once
// The engine's user-interface operations over the two windows and the
// task-bar button.
//
// Under Wine every message call is a round trip to the wineserver, and a
// status-bar repaint costs over a millisecond, while the engine sets the
// status and yields after every sentence, after every 4096-byte block without
// one and while its input or output waits. So a yield dispatches the pending
// messages at most once per YieldInterval, which keeps Esc and repainting
// prompt, and hands the status text to the control at most once per
// StatusInterval, and only when it differs from what the control shows. The
// clock is GetTickCount64, which costs nanoseconds where a performance-counter
// read costs a tenth of a microsecond per sentence under Wine.
//
// The task-bar button shows the whole percent of the file being read when the
// status bar is handed its text, and only when that percent has changed; red
// once a file of the batch has failed, nothing once the batch has ended.

#include <windows.h>

#include <string>

#include "StatusBar.h"
#include "TaskbarButton.h"
#include "UserInterface.h"

// How often a yield dispatches the messages and hands the status on, in
// milliseconds; the clock moves in 16 ms steps. A test that must see every
// change, however fast the machine reads, passes zero for both.
struct TUserInterfacePace {
  ULONGLONG YieldInterval = 15;
  ULONGLONG StatusInterval = 100;
};

class TWindowUserInterface final : public TUserInterface {
public:
  // The report log lives in FormReport.
  TWindowUserInterface(TStatusBar& statusBar, TTaskbarButton& taskbarButton, TUserInterfacePace pace = {});

  void SetStatusText(const NativeString& text) override;
  NativeString StatusText() const override { return FStatusText; }
  void AppendReportLine(const NativeString& text) override;
  void ClearReportLog() override;
  // After a failed file: the report comes up above the main window, the
  // keyboard stays where the user works, and a user who works in another
  // program is called back by the task-bar button.
  void ShowReportWindow() override;
  void YieldToUserInterface() override;
  // The start and the end of a batch.
  void SetBusyCursor() override;
  void RestoreCursor() override;

private:
  // Hands the status text to the control if it shows another one, and the
  // reading percent to the task-bar button.
  void ShowStatusText();
  void ShowReadingPercent();
  void CallBackUnlessInForeground();

  TStatusBar& FStatusBar;
  TTaskbarButton& FTaskbarButton;
  const TUserInterfacePace FPace;
  std::wstring FStatusText;
  ULONGLONG FLastYield = 0;
  ULONGLONG FLastStatus = 0;
  int FShownPercent = -1;  // on the task-bar button; -1 for none yet
};
