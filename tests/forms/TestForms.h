#pragma once
// Helpers of the window tests: error boxes recorded instead of shown, and
// keys posted as the keyboard would post them.

#include <windows.h>

#include <string>
#include <vector>

#include "Application.h"

struct TShownBox {
  std::wstring Text;
  std::wstring Caption;
  UINT Type;
};

inline std::vector<TShownBox>& ShownBoxes() {
  static std::vector<TShownBox> boxes;
  return boxes;
}

inline void RecordErrorBoxes() {
  Application.SetTitle(L"Vantrel");
  Application.SetMessageBoxFunction([](HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    ShownBoxes().push_back({text, caption, type});
    return IDOK;
  });
}

inline void PostKeyDown(HWND hwnd, UINT key, UINT msg = WM_KEYDOWN) {
  const UINT scanCode = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(hwnd, msg, key, 1 | (scanCode << 16));
}
