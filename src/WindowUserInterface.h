#pragma once
// The engine's user-interface operations over the two windows.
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

#include <windows.h>

#include <string>

#include "StatusBar.h"
#include "UserInterface.h"

class TWindowUserInterface final : public TUserInterface {
public:
  // Milliseconds; the clock moves in 16 ms steps.
  static constexpr ULONGLONG YieldInterval = 15;
  static constexpr ULONGLONG StatusInterval = 100;

  // The report log lives in FormReport.
  explicit TWindowUserInterface(TStatusBar& statusBar);

  void SetStatusText(const NativeString& text) override;
  NativeString StatusText() const override { return FStatusText; }
  void AppendReportLine(const NativeString& text) override;
  void ClearReportLog() override;
  void ShowReportWindow() override;
  void YieldToUserInterface() override;
  void SetBusyCursor() override;
  void RestoreCursor() override;

private:
  // Hands the status text to the control if it shows another one.
  void ShowStatusText();

  TStatusBar& FStatusBar;
  std::wstring FStatusText;
  ULONGLONG FLastYield = 0;
  ULONGLONG FLastStatus = 0;
};
