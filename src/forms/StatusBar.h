#pragma once
// A status bar along the bottom of the form's client area, with one panel
// spanning the whole bar and no size grip.

#include <string>

#include "Control.h"

class TStatusBar : public TControl {
public:
  // Only args.Height counts: the bar always spans the client area's bottom edge.
  TStatusBar(TForm& parent, const TControlArgs& args);

  const std::wstring& Text() const { return FText; }
  void SetText(const std::wstring& text);

private:
  void ParentResized() override;

  int FBarHeight;
  std::wstring FText;
};
