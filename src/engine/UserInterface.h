#pragma once
// The only way the engine reaches the windows (or a console, or a test).

#include "system/NativeText.h"
#include "system/SystemError.h"

class TUserInterface {
public:
  virtual ~TUserInterface() = default;

  // Replaces the text of the status panel.
  virtual void SetStatusText(const NativeString& text) = 0;
  virtual NativeString StatusText() const = 0;

  // Adds a new last line to the report log; a text that ends with CR LF is
  // followed by an empty line.
  virtual void AppendReportLine(const NativeString& text) = 0;
  // A failure's report line, and the system's reason for it (0: none known).
  // The line is what every user interface shows; one that can also say why
  // (the console tool) adds the reason to it.
  virtual void AppendFailureLine(const NativeString& text, TSystemError /*reason*/) { AppendReportLine(text); }
  virtual void ClearReportLog() = 0;

  // Makes the report window visible and brings it to the front.
  virtual void ShowReportWindow() = 0;

  // Dispatches pending window messages, so windows repaint and Esc is seen.
  virtual void YieldToUserInterface() = 0;

  virtual void SetBusyCursor() = 0;
  virtual void RestoreCursor() = 0;
};
