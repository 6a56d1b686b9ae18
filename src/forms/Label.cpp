#include "Label.h"

namespace {

// The key went down just now, not by the keyboard's repeat.
bool FirstPress(LPARAM keyData) { return (keyData & (LPARAM{1} << 30)) == 0; }

}  // namespace

TLabel::TLabel(TForm& parent, const TControlArgs& args)
    // A caption wider than its fixed size is cut at the edge, never wrapped
    // onto a line that the label's height hides.
    : TControl(parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY | (args.TabOrder >= 0 ? WS_TABSTOP : 0), 0, args) {}

bool TLabel::HandleMessage(TMessage& message) {
  switch (message.Msg) {
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    InvalidateRect(Handle(), nullptr, TRUE);
    break;
  case WM_PAINT:
    if (GetFocus() != Handle()) break;
    // All of it is painted anew, so the inverting focus frame drawn over the
    // text never meets a frame of an earlier paint.
    InvalidateRect(Handle(), nullptr, TRUE);
    DefaultHandler(message);
    if (const HDC dc = GetDC(Handle())) {
      RECT client{};
      GetClientRect(Handle(), &client);
      DrawFocusRect(dc, &client);
      ReleaseDC(Handle(), dc);
    }
    return true;
  case WM_KEYDOWN:
    if ((message.WParam == VK_RETURN || message.WParam == VK_SPACE) && FirstPress(message.LParam)) {
      RaiseClick();
      return true;
    }
    break;
  }
  return TControl::HandleMessage(message);
}

void TLabel::Notified(WORD code) {
  if (code == STN_CLICKED) RaiseClick();
}
