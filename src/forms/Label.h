#pragma once
// A line of static text; it reports clicks, so it can serve as a link.

#include <functional>

#include "Control.h"

class TLabel : public TControl {
public:
  TLabel(TForm& parent, const TControlArgs& args);

  std::function<void()> OnClick;

private:
  void Notified(WORD code) override;
};
