#include "Label.h"

TLabel::TLabel(TForm& parent, const TControlArgs& args)
    : TControl(parent, L"STATIC", SS_LEFT | SS_NOTIFY, 0, args) {}

void TLabel::Notified(WORD code) {
  if (code == STN_CLICKED && OnClick)
    OnClick();
}
