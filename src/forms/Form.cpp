#include "Form.h"

#include <commctrl.h>

#include <algorithm>

#include "Application.h"
#include "Control.h"
#include "Exception.h"
#include "WindowText.h"

namespace {

DWORD FormStyle(TBorderStyle border) {
  if (border == TBorderStyle::Single)
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  return WS_OVERLAPPEDWINDOW;
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

}  // namespace

ATOM TForm::FormClass() {
  static const ATOM atom = [] {
    // The status bar's window class comes from here.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon is its first icon resource; without one, the default.
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"VantrelForm";
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

TForm::TForm(const TFormArgs& args) : FFont(L"Tahoma", 11, args.Charset) {
  const DWORD style = FormStyle(args.BorderStyle);
  RECT frame{0, 0, args.ClientWidth, args.ClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  TForm* mainForm = Application.FMainForm;
  CreateWindowExW(0, MAKEINTATOM(FormClass()), args.Caption.c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                  mainForm ? mainForm->Handle() : nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!FHandle)
    throw Exception(L"Cannot create the window " + args.Caption);
  if (!mainForm)
    Application.FMainForm = this;
}

TForm::~TForm() {
  if (Application.FMainForm == this)
    Application.FMainForm = nullptr;
  if (FHandle)
    DestroyWindow(FHandle);
}

void TForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler) {
  FMessageHandlers[msg] = std::move(handler);
}

void TForm::FinishCreation() {
  Application.RaiseEvent(OnCreate);
  Application.RaiseEvent(OnResize);
}

LRESULT CALLBACK TForm::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->FHandle = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  // Messages before WM_NCCREATE (the first WM_GETMINMAXINFO) find no form.
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->FHandle = nullptr;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return Application.HandleMessage(msg, wParam, lParam, [form](TMessage& message) { form->Dispatch(message); });
}

TForm* TForm::FromHandle(HWND hwnd) {
  if (!hwnd || GetClassLongPtrW(hwnd, GCW_ATOM) != FormClass())
    return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void TForm::Dispatch(TMessage& message) {
  if (auto handler = FMessageHandlers.find(message.Msg); handler != FMessageHandlers.end()) {
    handler->second(message);
    return;
  }
  switch (message.Msg) {
  case WM_ACTIVATE:
    Activated(message);
    return;
  case WM_CLOSE:
    CloseQueried();
    return;
  case WM_SIZE:
    Resized(message);
    return;
  case WM_GETMINMAXINFO:
    LimitSize(*reinterpret_cast<MINMAXINFO*>(message.LParam));
    return;
  case WM_COMMAND:
    if (Commanded(message))
      return;
    break;
  case WM_SETCURSOR:
    if (SetCursorOver(message))
      return;
    break;
  }
  message.Result = DefWindowProcW(FHandle, message.Msg, message.WParam, message.LParam);
}

void TForm::Activated(TMessage& message) {
  if (LOWORD(message.WParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(FHandle, focus))
      FFocusedControl = focus;
    return;
  }
  // Back to the control that had the focus, at first to the first in Tab order.
  HWND focus = FFocusedControl && IsChild(FHandle, FFocusedControl)
                   ? FFocusedControl
                   : GetNextDlgTabItem(FHandle, nullptr, FALSE);
  SetFocus(focus ? focus : FHandle);
  Application.RaiseEvent(OnActivate);
}

void TForm::CloseQueried() {
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(canClose);
  if (!canClose)
    return;
  // The main form stays on the screen until the handler that runs (perhaps
  // a batch that yields) has returned to the message loop.
  if (Application.FMainForm == this)
    Application.Terminate();
  else
    Hide();
}

void TForm::Resized(TMessage& message) {
  if (message.WParam == SIZE_MINIMIZED)
    return;
  for (TControl* control : FControls)
    control->ParentResized();
  Application.RaiseEvent(OnResize);
}

void TForm::LimitSize(MINMAXINFO& info) const {
  if (FConstraints.MinWidth > 0)
    info.ptMinTrackSize.x = FConstraints.MinWidth;
  if (FConstraints.MinHeight > 0)
    info.ptMinTrackSize.y = FConstraints.MinHeight;
  // The maximised size too: maximising must not enlarge the window.
  if (FConstraints.MaxWidth > 0) {
    info.ptMaxTrackSize.x = std::min<LONG>(info.ptMaxTrackSize.x, FConstraints.MaxWidth);
    info.ptMaxSize.x = std::min<LONG>(info.ptMaxSize.x, FConstraints.MaxWidth);
  }
  if (FConstraints.MaxHeight > 0) {
    info.ptMaxTrackSize.y = std::min<LONG>(info.ptMaxTrackSize.y, FConstraints.MaxHeight);
    info.ptMaxSize.y = std::min<LONG>(info.ptMaxSize.y, FConstraints.MaxHeight);
  }
}

bool TForm::Commanded(TMessage& message) {
  const HWND child = reinterpret_cast<HWND>(message.LParam);
  for (TControl* control : FControls) {
    if (child && control->Handle() == child) {
      control->Notified(HIWORD(message.WParam));
      return true;
    }
  }
  return false;
}

bool TForm::SetCursorOver(TMessage& message) const {
  // Children pass WM_SETCURSOR to their parent first, so this covers them too.
  if (!Application.BusyCursor() || LOWORD(message.LParam) != HTCLIENT)
    return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  message.Result = TRUE;
  return true;
}

bool TForm::HandleTabKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || GetKeyState(VK_CONTROL) < 0 ||
      GetKeyState(VK_MENU) < 0)
    return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  TForm* form = FromHandle(root);
  if (!form || root == message.hwnd)
    return false;
  form->SelectNextControl(message.hwnd, GetKeyState(VK_SHIFT) < 0);
  return true;
}

void TForm::SelectNextControl(HWND from, bool previous) const {
  HWND next = GetNextDlgTabItem(FHandle, from, previous);
  if (!next)
    return;
  SetFocus(next);
  // An edit box reached by Tab has its whole text selected, as in dialogs.
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageW(next, EM_SETSEL, 0, -1);
}

void TForm::AddControl(TControl& control) {
  FControls.push_back(&control);
  if (control.FTabOrder < 0)
    return;
  // Tab follows the order of the child windows: stand after the control
  // with the nearest lower tab order.
  HWND after = HWND_TOP;
  int nearest = -1;
  for (const TControl* other : FControls) {
    if (other->FTabOrder >= 0 && other->FTabOrder < control.FTabOrder && other->FTabOrder > nearest) {
      nearest = other->FTabOrder;
      after = other->Handle();
    }
  }
  SetWindowPos(control.Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::RemoveControl(TControl& control) {
  std::erase(FControls, &control);
}

std::wstring TForm::Text() const {
  return WindowText(FHandle);
}

void TForm::SetText(const std::wstring& text) {
  SetWindowTextW(FHandle, text.c_str());
}

RECT TForm::Rect() const {
  RECT rect{};
  GetWindowRect(FHandle, &rect);
  return rect;
}

int TForm::Width() const {
  const RECT rect = Rect();
  return rect.right - rect.left;
}

int TForm::Height() const {
  const RECT rect = Rect();
  return rect.bottom - rect.top;
}

void TForm::MoveTo(int left, int top) {
  SetWindowPos(FHandle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Resize(int width, int height) {
  SetWindowPos(FHandle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetLeft(int left) { MoveTo(left, Top()); }
void TForm::SetTop(int top) { MoveTo(Left(), top); }
void TForm::SetWidth(int width) { Resize(width, Height()); }
void TForm::SetHeight(int height) { Resize(Width(), height); }

int TForm::ClientWidth() const {
  RECT rect{};
  GetClientRect(FHandle, &rect);
  return rect.right;
}

int TForm::ClientHeight() const {
  RECT rect{};
  GetClientRect(FHandle, &rect);
  return rect.bottom;
}

void TForm::Show() {
  ShowWindow(FHandle, SW_SHOW);
}

void TForm::Hide() {
  ShowWindow(FHandle, SW_HIDE);
}

void TForm::Close() {
  SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

bool TForm::Visible() const {
  return IsWindowVisible(FHandle);
}

void TForm::BringToFront() {
  ShowWindow(FHandle, IsIconic(FHandle) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(FHandle);
  BringWindowToTop(FHandle);
}

void TForm::CentreInWorkArea() {
  const RECT work = WorkAreaOf(FHandle);
  const int left = work.left + (work.right - work.left - Width()) / 2;
  const int top = work.top + (work.bottom - work.top - Height()) / 2;
  MoveTo(std::max<int>(left, work.left), std::max<int>(top, work.top));
}

void TForm::CentreOver(const TForm& other) {
  const RECT work = WorkAreaOf(other.Handle());
  const int left = other.Left() + (other.Width() - Width()) / 2;
  const int top = other.Top() + (other.Height() - Height()) / 2;
  MoveTo(std::max<int>(left, work.left), std::max<int>(top, work.top));
}
