// The one way from a window handle to its object, over both ways of binding:
// a form by its window class, a window of another class by a subclass.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "Button.h"
#include "Form.h"
#include "WindowBinding.h"

namespace {

// Records the messages it sees, then leaves them to the window.
class TRecordingBinding final : public TWindowBinding {
public:
  TRecordingBinding(HWND window, std::vector<UINT>& seen) : TWindowBinding(window), FSeen(seen) {}

private:
  bool HandleMessage(TMessage& message) override {
    if (message.Msg == WM_USER) FSeen.push_back(static_cast<UINT>(message.WParam));
    return false;
  }

  std::vector<UINT>& FSeen;
};

HWND CreateStatic(HWND parent) {
  return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(WindowObject, FromHwndFindsFormsAndControlsAndNothingElse) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  TButton button(form, {.Width = 65, .Height = 25});
  const HWND unbound = CreateStatic(form.Handle());
  ASSERT_NE(unbound, nullptr);

  EXPECT_EQ(TWindowObject::FromHwnd(form.Handle()), &form);
  EXPECT_EQ(TWindowObject::FromHwnd(button.Handle()), &button);
  EXPECT_EQ(TWindowObject::FromHwnd(unbound), nullptr);
  EXPECT_EQ(TWindowObject::FromHwnd(nullptr), nullptr);
  EXPECT_EQ(TWindowObject::FromHwnd(GetDesktopWindow()), nullptr);
  DestroyWindow(unbound);
}

TEST(WindowBinding, TwoBindingsOfOneWindowBothSeeItsMessagesAndEndOneByOne) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  const HWND window = CreateStatic(form.Handle());
  ASSERT_NE(window, nullptr);
  std::vector<UINT> first;
  std::vector<UINT> second;
  TRecordingBinding earlier(window, first);
  {
    TRecordingBinding later(window, second);
    EXPECT_EQ(TWindowObject::FromHwnd(window), &later);
    SendMessageW(window, WM_USER, 1, 0);
  }
  EXPECT_EQ(TWindowObject::FromHwnd(window), &earlier);
  SendMessageW(window, WM_USER, 2, 0);
  EXPECT_EQ(first, (std::vector<UINT>{1, 2}));
  EXPECT_EQ(second, (std::vector<UINT>{1}));

  // The window goes first: the binding ends with it.
  DestroyWindow(window);
  EXPECT_EQ(earlier.Handle(), nullptr);
}

}  // namespace
