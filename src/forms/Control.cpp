#include "Control.h"

#include <commctrl.h>

#include "Application.h"
#include "Exception.h"
#include "Form.h"

TControl::TControl(TForm& parent, const wchar_t* className, DWORD style, DWORD exStyle,
                   const TControlArgs& args)
    : FParent(parent),
      FHandle(CreateWindowExW(exStyle, className, args.Caption.c_str(), WS_CHILD | WS_VISIBLE | style,
                              args.Left, args.Top, args.Width, args.Height, parent.Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(parent.FNextControlId++)),
                              GetModuleHandleW(nullptr), nullptr)),
      FTabOrder(args.TabOrder),
      FCursor(args.Cursor) {
  if (!FHandle)
    throw Exception(L"Cannot create the control " + args.Caption);
  SetWindowSubclass(FHandle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
  parent.AddControl(*this);
}

TControl::~TControl() {
  FParent.RemoveControl(*this);
  if (FHandle) {
    RemoveWindowSubclass(FHandle, SubclassProc, 0);
    DestroyWindow(FHandle);
  }
}

int TControl::Width() const {
  const RECT rect = Rect();
  return rect.right - rect.left;
}

int TControl::Height() const {
  const RECT rect = Rect();
  return rect.bottom - rect.top;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TControl::Rect() const {
  RECT rect{};
  GetWindowRect(FHandle, &rect);
  MapWindowPoints(HWND_DESKTOP, FParent.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool TControl::HandleMessage(TMessage& message) {
  if (message.Msg == WM_SETCURSOR && FCursor && !Application.BusyCursor() &&
      LOWORD(message.LParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, FCursor));
    message.Result = TRUE;
    return true;
  }
  return false;
}

LRESULT TControl::DefaultHandler(const TMessage& message) const {
  return DefSubclassProc(FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
  auto& control = *reinterpret_cast<TControl*>(data);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SubclassProc, 0);
    control.FHandle = nullptr;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  TMessage message{msg, wParam, lParam, 0};
  try {
    if (control.HandleMessage(message))
      return message.Result;
  } catch (...) {
    Application.HandleException();
    return 0;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}
