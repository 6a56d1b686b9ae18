/*
 * Turns a push button's BN_CLICKED notification into its form's click event.
 */
#include "Button.h"

TButton::TButton(TForm& parent, const TControlArgs& args)
    : TControl(parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, args) {}

void TButton::Notified(WORD code) {
  if (code == BN_CLICKED) RaiseClick();
}
