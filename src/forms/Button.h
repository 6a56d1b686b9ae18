#pragma once
// A push button.

#include <functional>

#include "Control.h"

class TButton : public TControl {
public:
  TButton(TForm& parent, const TControlArgs& args);

  std::function<void()> OnClick;

private:
  void Notified(WORD code) override;
};
