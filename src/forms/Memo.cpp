#include "Memo.h"

#include "WindowText.h"

TMemo::TMemo(TForm& parent, const TControlArgs& args)
    : TControl(parent, L"EDIT",
               ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_HSCROLL | WS_VSCROLL |
                   WS_TABSTOP,
               WS_EX_CLIENTEDGE, args) {
  // Without this the box stops taking text at 32767 characters.
  SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

void TMemo::AppendLine(const std::wstring& text) {
  const int end = GetWindowTextLengthW(Handle());
  // The user may have removed the final line break.
  const bool lastLineOpen = end > 0 && SendMessageW(Handle(), EM_LINELENGTH, end, 0) > 0;
  const std::wstring addition = (lastLineOpen ? L"\r\n" : L"") + text + L"\r\n";
  SendMessageW(Handle(), EM_SETSEL, end, end);
  SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(addition.c_str()));
}

void TMemo::Clear() { SetWindowTextW(Handle(), L""); }

std::vector<std::wstring> TMemo::Lines() const {
  const std::wstring text = WindowText(Handle());
  std::vector<std::wstring> lines;
  std::wstring::size_type start = 0;
  for (auto lineEnd = text.find(L"\r\n"); lineEnd != std::wstring::npos; lineEnd = text.find(L"\r\n", start)) {
    lines.push_back(text.substr(start, lineEnd - start));
    start = lineEnd + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}
