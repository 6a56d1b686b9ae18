#include "WindowBinding.h"

#include <commctrl.h>

#include "Application.h"
#include "Exception.h"

TWindowObject* TWindowObject::FromHwnd(HWND hwnd) {
  // Objects live on the thread of the message loop: a window of another
  // thread is none of theirs, and no query waits for another thread.
  if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return nullptr;
  return reinterpret_cast<TWindowObject*>(SendMessageW(hwnd, ObjectQueryMessage(), 0, 0));
}

UINT TWindowObject::ObjectQueryMessage() {
  static const UINT message = RegisterWindowMessageW(L"VantrelWindowObject");
  return message;
}

// Each binding is a subclass of its own, its id the binding itself: two
// bindings of one window (the old-style open dialog's window is its hook's
// too) never replace each other's reference data.
TWindowBinding::TWindowBinding(HWND window) {
  FHandle = window;
  if (!SetWindowSubclass(FHandle, SubclassProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this)))
    throw Exception(L"Cannot bind a window to its object");
}

TWindowBinding::~TWindowBinding() {
  if (FHandle) RemoveWindowSubclass(FHandle, SubclassProc, reinterpret_cast<UINT_PTR>(this));
}

void TWindowBinding::CallDefault(TMessage& message) const {
  message.Result = DefSubclassProc(FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TWindowBinding::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR data) {
  auto& binding = *reinterpret_cast<TWindowBinding*>(data);
  if (msg == ObjectQueryMessage()) return reinterpret_cast<LRESULT>(static_cast<TWindowObject*>(&binding));
  if (msg == WM_NCDESTROY) {
    // The window's last message: the binding ends with it.
    RemoveWindowSubclass(hwnd, SubclassProc, id);
    binding.FHandle = nullptr;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  TMessage message{msg, wParam, lParam, 0};
  try {
    if (!binding.HandleMessage(message)) binding.CallDefault(message);
  } catch (...) {
    // No exception leaves a window procedure.
    Application.HandleException();
  }
  return message.Result;
}
