// How a message reaches a form, all of it in this file:
//
//  1. Windows calls WindowProc, the procedure of the window class that every
//     form registers. At WM_NCCREATE it takes the form from the creation
//     parameter and keeps it in the window's GWLP_USERDATA, from where it
//     answers TWindowObject::FromHwnd (WindowBinding.h). The form's
//     destructor clears it before it destroys the window, and WM_NCDESTROY
//     when the window goes first: no message finds a form that has gone.
//  2. WindowProc shows the message to the form's task-bar button, if it has
//     one, then hands it to the form's HandleMessage: a derived form's
//     override (TFormMain) sees it first and leaves what it does not handle
//     to TForm::HandleMessage, the form's own handling, which raises the
//     events FormCreate, FormActivate, FormCloseQuery and FormResize, and
//     hands a control's WM_COMMAND back to the control, which raises the
//     form's ControlClick. Until FinishCreation the derived form is still
//     building its members, so only TForm::HandleMessage runs and no event
//     of the form is raised, neither by the form nor by its controls.
//  3. A message that no one handled goes to DefaultHandler, DefWindowProcW.
//  4. What a handler throws ends in the application's error box, here: no
//     exception leaves the window procedure.
//
// Controls are windows of the system's classes: each is subclassed
// (TWindowBinding, WindowBinding.cpp) and its messages go to
// TControl::HandleMessage; a control's WM_COMMAND finds its control through
// the same lookup from the handle.

#include "Form.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "Application.h"
#include "Control.h"
#include "Exception.h"
#include "FormTaskbarButton.h"
#include "WindowText.h"
#include "WorkArea.h"

namespace {

// The children are left out of the form's painting: no flicker while resized.
// A form of fixed size has nothing to maximize, so no maximize button.
DWORD FormStyle(TBorderStyle border) {
  if (border == TBorderStyle::Single) return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

// The left and top edges last: a form larger than the work area keeps its
// caption and its left edge on the screen, where the user can take hold of it.
constexpr TClampOrder CaptionReachable = {TWorkAreaEdge::Right, TWorkAreaEdge::Bottom, TWorkAreaEdge::Left,
                                          TWorkAreaEdge::Top};

bool IsPushButton(HWND hwnd) {
  return SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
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
  CreateWindowExW(0, MAKEINTATOM(FormClass()), args.Caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.right - frame.left, frame.bottom - frame.top, mainForm ? mainForm->Handle() : nullptr, nullptr,
                  GetModuleHandleW(nullptr), this);
  if (!Handle()) throw Exception(L"Cannot create the window " + args.Caption);
  if (!mainForm) Application.FMainForm = this;
}

TForm::~TForm() {
  if (Application.FMainForm == this) Application.FMainForm = nullptr;
  if (const HWND handle = std::exchange(FHandle, nullptr)) {
    SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
    DestroyWindow(handle);
  }
}

void TForm::FinishCreation() {
  FCreated = true;
  Application.RaiseEvent([this] { FormCreate(); });
  Application.RaiseEvent([this] { FormResize(); });
}

LRESULT CALLBACK TForm::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_NCCREATE (the first WM_GETMINMAXINFO) find no form.
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->FHandle = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TWindowObject*>(form)));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  auto* object = reinterpret_cast<TWindowObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == ObjectQueryMessage()) return reinterpret_cast<LRESULT>(object);
  auto* form = static_cast<TForm*>(object);
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The window's last message: the form lets go of it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->FHandle = nullptr;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  TMessage message{msg, wParam, lParam, 0};
  try {
    if (form->FTaskbarButton) form->FTaskbarButton->FormMessage(message);
    const bool handled = form->FCreated ? form->HandleMessage(message) : form->TForm::HandleMessage(message);
    if (!handled) form->DefaultHandler(message);
  } catch (...) {
    Application.HandleException();
  }
  return message.Result;
}

bool TForm::HandleMessage(TMessage& message) {
  switch (message.Msg) {
  case WM_ACTIVATE:
    Activated(message);
    return true;
  case WM_CLOSE:
    CloseQueried();
    return true;
  case WM_QUERYENDSESSION:
    // The session ends as the form closes; the answer is the close query's.
    message.Result = QueryClose();
    return true;
  case WM_SIZE:
    Resized(message);
    return true;
  case WM_WINDOWPOSCHANGED:
    DefaultHandler(message);
    if ((reinterpret_cast<const WINDOWPOS*>(message.LParam)->flags & SWP_SHOWWINDOW) && FActivationPending &&
        GetActiveWindow() == Handle())
      RaiseActivation();
    return true;
  case WM_GETMINMAXINFO:
    LimitSize(*reinterpret_cast<MINMAXINFO*>(message.LParam));
    return true;
  case WM_COMMAND:
    return Commanded(message);
  case WM_SETCURSOR:
    return SetCursorOver(message);
  }
  return false;
}

void TForm::RaiseControlClick(TControl& sender) {
  if (FCreated) ControlClick(sender);
}

void TForm::RaiseControlKeyPress(TControl& sender, wchar_t& key) {
  if (FCreated) ControlKeyPress(sender, key);
}

void TForm::RaiseDialogShow(TOpenDialog& sender) {
  if (FCreated) DialogShow(sender);
}

void TForm::RaiseDialogClose(TOpenDialog& sender) {
  if (FCreated) DialogClose(sender);
}

void TForm::RaiseApplicationShortCut(const MSG& message, bool& handled) {
  if (FCreated) ApplicationShortCut(message, handled);
}

void TForm::DefaultHandler(TMessage& message) const {
  message.Result = DefWindowProcW(FHandle, message.Msg, message.WParam, message.LParam);
}

void TForm::Activated(TMessage& message) {
  if (LOWORD(message.WParam) == WA_INACTIVE) {
    FActivationPending = false;
    HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus)) FFocusedControl = focus;
    return;
  }
  // A hidden form waits until it is shown: its handlers may need what is
  // created after it.
  if (!Visible()) {
    FActivationPending = true;
    return;
  }
  RaiseActivation();
}

void TForm::RaiseActivation() {
  FActivationPending = false;
  // Back to the control that had the focus, at first to the first in Tab order.
  HWND focus = FFocusedControl && IsChild(Handle(), FFocusedControl) ? FFocusedControl
                                                                     : GetNextDlgTabItem(Handle(), nullptr, FALSE);
  SetFocus(focus ? focus : Handle());
  if (FCreated) FormActivate();
}

bool TForm::QueryClose() {
  bool canClose = true;
  if (FCreated) FormCloseQuery(canClose);
  return canClose;
}

void TForm::CloseQueried() {
  if (!QueryClose()) return;
  // The main form stays on the screen until the handler that runs (perhaps
  // a batch that yields) has returned to the message loop.
  if (Application.FMainForm == this)
    Application.Terminate();
  else
    Hide();
}

void TForm::Resized(TMessage& message) {
  if (message.WParam == SIZE_MINIMIZED) return;
  for (TControl* control : FControls) control->ParentResized();
  if (FCreated) FormResize();
}

void TForm::LimitSize(MINMAXINFO& info) const {
  if (FConstraints.MinWidth > 0) info.ptMinTrackSize.x = FConstraints.MinWidth;
  if (FConstraints.MinHeight > 0) info.ptMinTrackSize.y = FConstraints.MinHeight;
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
  auto* control = dynamic_cast<TControl*>(FromHwnd(reinterpret_cast<HWND>(message.LParam)));
  if (!control || &control->Parent() != this) return false;
  control->Notified(HIWORD(message.WParam));
  return true;
}

bool TForm::SetCursorOver(TMessage& message) const {
  // Children pass WM_SETCURSOR to their parent first, so this covers them too.
  if (!Application.BusyCursor() || LOWORD(message.LParam) != HTCLIENT) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  message.Result = TRUE;
  return true;
}

bool TForm::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  auto* form = dynamic_cast<TForm*>(FromHwnd(root));
  if (!form || root == message.hwnd) return false;
  switch (message.wParam) {
  case VK_TAB:
    form->SelectNextControl(message.hwnd, GetKeyState(VK_SHIFT) < 0);
    return true;
  case VK_RETURN:
    // Enter in an edit box stays the box's (its key-press event sees it).
    if (!IsPushButton(message.hwnd)) return false;
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN:
    if (!IsPushButton(message.hwnd)) return false;
    form->SelectNextButton(message.hwnd, message.wParam == VK_LEFT || message.wParam == VK_UP);
    return true;
  }
  return false;
}

void TForm::SelectNextButton(HWND from, bool previous) const {
  for (HWND next = GetNextDlgTabItem(Handle(), from, previous); next && next != from;
       next = GetNextDlgTabItem(Handle(), next, previous)) {
    if (IsPushButton(next)) {
      SetFocus(next);
      return;
    }
  }
}

void TForm::SelectNextControl(HWND from, bool previous) const {
  HWND next = GetNextDlgTabItem(Handle(), from, previous);
  if (!next) return;
  SetFocus(next);
  // An edit box reached by Tab has its whole text selected, as in dialogs.
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
}

void TForm::AddControl(TControl& control) {
  FControls.push_back(&control);
  if (control.FTabOrder < 0) return;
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

void TForm::RemoveControl(TControl& control) { std::erase(FControls, &control); }

std::wstring TForm::Text() const { return WindowText(Handle()); }

void TForm::SetText(const std::wstring& text) { SetWindowTextW(Handle(), text.c_str()); }

RECT TForm::Rect() const {
  RECT rect{};
  GetWindowRect(Handle(), &rect);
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
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Resize(int width, int height) {
  SetWindowPos(Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetLeft(int left) { MoveTo(left, Top()); }
void TForm::SetTop(int top) { MoveTo(Left(), top); }
void TForm::SetWidth(int width) { Resize(width, Height()); }
void TForm::SetHeight(int height) { Resize(Width(), height); }

int TForm::ClientWidth() const {
  RECT rect{};
  GetClientRect(Handle(), &rect);
  return rect.right;
}

int TForm::ClientHeight() const {
  RECT rect{};
  GetClientRect(Handle(), &rect);
  return rect.bottom;
}

void TForm::Show() { ShowWindow(Handle(), SW_SHOW); }

void TForm::Hide() { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

bool TForm::Visible() const { return IsWindowVisible(Handle()); }

void TForm::BringToFront(TActivation activation) {
  if (activation == TActivation::KeepFocus) {
    // Above the other windows of the program, whichever of them is active.
    ShowWindow(Handle(), IsIconic(Handle()) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(Handle());
  BringWindowToTop(Handle());
}

void TForm::CentreInWorkArea() {
  const RECT work = GetWorkArea(Handle());
  CentreInside(work, work);
}

void TForm::CentreOver(const TForm& other) { CentreInside(other.Rect(), GetWorkArea(other.Handle())); }

void TForm::CentreInside(const RECT& area, const RECT& work) {
  int left = 0;
  int top = 0;
  CentreIn(area, Width(), Height(), left, top);
  ClampToWorkArea(work, Width(), Height(), CaptionReachable, left, top);
  MoveTo(left, top);
}

void TForm::AcceptDroppedFiles() {
  DragAcceptFiles(Handle(), TRUE);
  // Windows keeps these messages from a less privileged program away from an
  // elevated one; 0x0049 (WM_COPYGLOBALDATA) carries the dropped names.
  for (const UINT msg : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, UINT{0x0049}})
    ChangeWindowMessageFilterEx(Handle(), msg, MSGFLT_ALLOW, nullptr);
}

RECT TForm::RestoredRect() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!(IsIconic(Handle()) || IsZoomed(Handle())) || !GetWindowPlacement(Handle(), &placement)) return Rect();
  // In workspace coordinates, which start at the monitor's work area.
  RECT rect = placement.rcNormalPosition;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
    OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
  return rect;
}
