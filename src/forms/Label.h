#pragma once
// A line of static text; it reports clicks (its form's ControlClick), so it
// can serve as a link. Given a place in the Tab sequence it is a link for the
// keyboard too: Tab reaches it, it shows the focus, and Enter or Space clicks it.

#include "Control.h"

class TLabel : public TControl {
public:
  TLabel(TForm& parent, const TControlArgs& args);

private:
  bool HandleMessage(TMessage& message) override;
  void Notified(WORD code) override;
};
