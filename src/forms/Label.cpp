#include "Label.h"

TLabel::TLabel(TForm& parent, const TControlArgs& args)
    // A caption wider than its fixed size is cut at the edge, never wrapped
    // onto a line that the label's height hides.
    : TControl(parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, args) {}

void TLabel::Notified(WORD code) {
  if (code == STN_CLICKED && OnClick)
    OnClick();
}
