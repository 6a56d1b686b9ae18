#pragma once
// A single-line edit box with its label standing immediately to its left;
// each typed character raises its form's ControlKeyPress first.

#include <string>

#include "Control.h"
#include "Label.h"

class TLabeledEdit : public TControl {
public:
  // args.Caption is the label's caption; the box starts empty.
  TLabeledEdit(TForm& parent, const TControlArgs& args);

  std::wstring Text() const;
  void SetText(const std::wstring& text);

  void SetBounds(int left, int top, int width, int height) override;

private:
  bool HandleMessage(TMessage& message) override;

  TLabel FEditLabel;
};
