#pragma once
// A multi-line edit box with both scroll bars, holding lines of text.

#include <string>
#include <vector>

#include "Control.h"

class TMemo : public TControl {
public:
  TMemo(TForm& parent, const TControlArgs& args);

  // The text becomes a new last line, followed by a line break; a CR LF in
  // the text starts a further line, so a final CR LF leaves an empty line.
  void AppendLine(const std::wstring& text);
  void Clear();
  // The lines as the box shows them, without the empty one after the last break.
  std::vector<std::wstring> Lines() const;
};
