#pragma once
// The report window: the report log of the batches, in a resizable window
// that is only ever hidden, never destroyed, until the program ends.

#include <string>

#include "Button.h"
#include "Form.h"
#include "Memo.h"

class TFormReport : public TForm {
public:
  TFormReport();

  TMemo Memo1;
  TButton Button1;

  // Adds the text as a new last line of the log; a final CR LF shows an
  // empty line after it.
  void AppendReportLine(const std::wstring& text);
  void ClearReportLog();
  // Makes the window visible and brings it to the front, taking the keyboard
  // or leaving it where it is. The first time it is centred over the main
  // window; after that it stays where the user put it.
  void ShowReport(TActivation activation);

private:
  void FormResize() override;
  void ControlClick(TControl& sender) override;
  void Button1Click();

  bool FPlaced = false;
};

extern TFormReport* FormReport;
