#include "WindowBinding.h"

#include <commctrl.h>

#include "Application.h"
#include "Exception.h"

TWindowBinding::TWindowBinding(HWND window, THandler handler) : FHandle(window), FHandler(std::move(handler)) {
  if (!SetWindowSubclass(FHandle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)))
    throw Exception(L"Cannot bind a window to its object");
}

TWindowBinding::~TWindowBinding() {
  if (FHandle) RemoveWindowSubclass(FHandle, SubclassProc, 0);
}

void TWindowBinding::CallDefault(TMessage& message) const {
  message.Result = DefSubclassProc(FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TWindowBinding::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
  auto& binding = *reinterpret_cast<TWindowBinding*>(data);
  if (msg == WM_NCDESTROY) {
    // The window's last message: the binding ends with it.
    RemoveWindowSubclass(hwnd, SubclassProc, 0);
    binding.FHandle = nullptr;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  TMessage message{msg, wParam, lParam, 0};
  try {
    binding.FHandler(message);
  } catch (...) {
    // No exception leaves a window procedure.
    Application.HandleException();
  }
  return message.Result;
}
