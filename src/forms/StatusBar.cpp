#include "StatusBar.h"

#include <commctrl.h>

#include "Form.h"

// The form places the bar itself, so that it keeps the height asked for
// instead of one the bar derives from its font.
TStatusBar::TStatusBar(TForm& parent, const TControlArgs& args)
    : TControl(parent, STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN, 0, args), FBarHeight(args.Height) {
  int rightEdge = -1;
  SendMessageW(Handle(), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&rightEdge));
  ParentResized();
}

void TStatusBar::SetText(const std::wstring& text) {
  FText = text;
  SendMessageW(Handle(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(FText.c_str()));
}

void TStatusBar::ParentResized() {
  const TForm& form = Parent();
  SetBounds(0, form.ClientHeight() - FBarHeight, form.ClientWidth(), FBarHeight);
}
