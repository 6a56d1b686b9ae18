/*
 * Creates each control's child window and binds it to its form. The constructor takes the form's
 * next control id, sets the form's font and registers the control with the form; the destructor
 * unregisters it. Positions are read back from the window and mapped into the parent's client
 * area.
 */
#include "Control.h"

#include "Application.h"
#include "Exception.h"
#include "Form.h"

namespace {

HWND CreateControlWindow(TForm& parent, const wchar_t* className, DWORD style, DWORD exStyle, const TControlArgs& args,
                         int id) {
  const HWND handle = CreateWindowExW(exStyle, className, args.Caption.c_str(), WS_CHILD | WS_VISIBLE | style,
                                      args.Left, args.Top, args.Width, args.Height, parent.Handle(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                      nullptr);
  if (!handle) throw Exception(L"Cannot create the control " + args.Caption);
  return handle;
}

}  // namespace

// The id is taken with a post-increment, so each control of a form gets its own WM_COMMAND id, in
// creation order.
TControl::TControl(TForm& parent, const wchar_t* className, DWORD style, DWORD exStyle, const TControlArgs& args)
    : TWindowBinding(CreateControlWindow(parent, className, style, exStyle, args, parent.FNextControlId++)),
      FParent(parent),
      FTabOrder(args.TabOrder),
      FCursor(args.Cursor) {
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
  parent.AddControl(*this);
}

TControl::~TControl() { FParent.RemoveControl(*this); }

int TControl::Width() const {
  const RECT rect = Rect();
  return rect.right - rect.left;
}

int TControl::Height() const {
  const RECT rect = Rect();
  return rect.bottom - rect.top;
}

void TControl::RaiseClick() { FParent.RaiseControlClick(*this); }

void TControl::RaiseKeyPress(wchar_t& key) { FParent.RaiseControlKeyPress(*this, key); }

void TControl::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TControl::Rect() const {
  RECT rect{};
  GetWindowRect(Handle(), &rect);
  // GetWindowRect gives screen coordinates. Mapping both corners as two points turns them into the
  // parent's client coordinates, the ones SetBounds also uses.
  MapWindowPoints(HWND_DESKTOP, FParent.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool TControl::HandleMessage(TMessage& message) {
  // This applies only over the client area, so other hit areas keep the system's cursor, and only
  // while no busy cursor is shown.
  if (message.Msg == WM_SETCURSOR && FCursor && !Application.BusyCursor() && LOWORD(message.LParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, FCursor));
    message.Result = TRUE;
    return true;
  }
  return false;
}
