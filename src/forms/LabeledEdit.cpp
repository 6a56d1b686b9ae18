#include "LabeledEdit.h"

#include "WindowText.h"

namespace {

constexpr int LabelWidth = 45;
constexpr int LabelHeight = 13;
constexpr int LabelSpacing = 3;

TControlArgs LabelArgs(const TControlArgs& edit) {
  return {.Left = edit.Left - LabelWidth - LabelSpacing,
          .Top = edit.Top + (edit.Height - LabelHeight) / 2,
          .Width = LabelWidth,
          .Height = LabelHeight,
          .Caption = edit.Caption};
}

TControlArgs EditArgs(TControlArgs args) {
  args.Caption.clear();
  return args;
}

}  // namespace

TLabeledEdit::TLabeledEdit(TForm& parent, const TControlArgs& args)
    : TControl(parent, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, EditArgs(args)),
      FEditLabel(parent, LabelArgs(args)) {
  // A long pasted or dropped list is never cut at the box's default limit.
  SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

std::wstring TLabeledEdit::Text() const { return WindowText(Handle()); }

void TLabeledEdit::SetText(const std::wstring& text) { SetWindowTextW(Handle(), text.c_str()); }

void TLabeledEdit::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  const TControlArgs label = LabelArgs({.Left = left, .Top = top, .Width = width, .Height = height});
  FEditLabel.SetBounds(label.Left, label.Top, label.Width, label.Height);
}

bool TLabeledEdit::HandleMessage(TMessage& message) {
  if (message.Msg == WM_CHAR) {
    auto key = static_cast<wchar_t>(message.WParam);
    RaiseKeyPress(key);
    if (key == 0) return true;
    message.WParam = key;
    DefaultHandler(message);
    return true;
  }
  return TControl::HandleMessage(message);
}
