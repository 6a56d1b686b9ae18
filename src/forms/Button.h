#pragma once
// A push button; a click raises its form's ControlClick.

#include "Control.h"

class TButton : public TControl {
public:
  TButton(TForm& parent, const TControlArgs& args);

private:
  void Notified(WORD code) override;
};
