/*
 * Builds the report window from a memo and a Close button and keeps both fitted to the client area
 * on each resize. The window is centred over the main window on its first showing only, and
 * wWinMain creates it and publishes it through FormReport.
 */
#include "Report.h"

#include "Application.h"

TFormReport* FormReport = nullptr;

namespace {

constexpr int Margin = 8;  // left, right and above the text box

}  // namespace

TFormReport::TFormReport()
    : TForm({.Caption = L"Report",
             .ClientWidth = 540,
             .ClientHeight = 287,
             .BorderStyle = TBorderStyle::Sizeable,
             .Charset = DEFAULT_CHARSET}),
      Memo1(*this, {.Left = Margin, .Top = Margin, .Width = 526, .Height = 241, .TabOrder = 0}),
      Button1(*this, {.Left = 486, .Top = 255, .Width = 46, .Height = 20, .Caption = L"Close", .TabOrder = 1}) {
  SetConstraints({.MinWidth = 250, .MinHeight = 120});
  FinishCreation();
}

void TFormReport::AppendReportLine(const std::wstring& text) { Memo1.AppendLine(text); }

void TFormReport::ClearReportLog() { Memo1.Clear(); }

void TFormReport::ShowReport(TActivation activation) {
  // FPlaced stays false while there is no main window, or while this form is the main window, so a
  // later call can still centre it.
  if (!FPlaced && Application.MainForm() != nullptr && Application.MainForm() != this) {
    CentreOver(*Application.MainForm());
    FPlaced = true;
  }
  BringToFront(activation);
}

void TFormReport::FormResize() {
  // Keeps the initial layout: at client width 540 the memo gets 540 - 2 * 8 = 524. The button top
  // is 8 + height + 5, and its left is 540 - 46 - 8 = 486, as built.
  Memo1.SetHeight(ClientHeight() - 40);
  Memo1.SetWidth(ClientWidth() - 2 * Memo1.Left());
  Button1.SetTop(Memo1.Top() + Memo1.Height() + 5);
  Button1.SetLeft(ClientWidth() - Button1.Width() - Memo1.Left());
}

void TFormReport::ControlClick(TControl& sender) {
  if (&sender == &Button1) Button1Click();
}

void TFormReport::Button1Click() { Close(); }
