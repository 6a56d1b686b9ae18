#pragma once
// Helpers of the window tests: error boxes recorded instead of shown, keys
// posted as the keyboard would post them, and a form whose events a test sets.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Application.h"
#include "Form.h"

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

// Its control, dialog and shortcut events run what a test sets; created
// finished, so they are raised from the start.
struct TEventForm : TForm {
  explicit TEventForm(const TFormArgs& args) : TForm(args) { FinishCreation(); }

  std::function<void(TControl& sender)> OnControlClick;
  std::function<void(TControl& sender, wchar_t& key)> OnControlKeyPress;
  std::function<void(TOpenDialog& sender)> OnDialogShow;
  std::function<void(TOpenDialog& sender)> OnDialogClose;
  std::function<void(const MSG& message, bool& handled)> OnApplicationShortCut;

  void ControlClick(TControl& sender) override {
    if (OnControlClick) OnControlClick(sender);
  }
  void ControlKeyPress(TControl& sender, wchar_t& key) override {
    if (OnControlKeyPress) OnControlKeyPress(sender, key);
  }
  void DialogShow(TOpenDialog& sender) override {
    if (OnDialogShow) OnDialogShow(sender);
  }
  void DialogClose(TOpenDialog& sender) override {
    if (OnDialogClose) OnDialogClose(sender);
  }
  void ApplicationShortCut(const MSG& message, bool& handled) override {
    if (OnApplicationShortCut) OnApplicationShortCut(message, handled);
  }
};

// The main form that the window tests share (FormsEnvironment.cpp).
inline TEventForm& SharedMainForm() { return static_cast<TEventForm&>(*Application.MainForm()); }
