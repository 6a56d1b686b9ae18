#pragma once
// The text of a window of another process, as the probes read it: asked of
// the window itself with WM_GETTEXT, since GetWindowTextW gives only the
// caption of another process's window, never the text of its controls.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getwindowtextw

#include <windows.h>

#include <string>

inline std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}
