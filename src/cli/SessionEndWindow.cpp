#include "SessionEndWindow.h"

#ifdef _WIN32
#include <future>
#include <memory>
#include <thread>

#include "ConsoleInterrupt.h"

namespace {

LRESULT CALLBACK OnSessionEndMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_QUERYENDSESSION:
    // Only asked: another program may refuse and the session go on, so the
    // batch goes on too (learn.microsoft.com, Restart Manager, "Guidelines
    // for Applications": shut down only on WM_ENDSESSION).
    return TRUE;
  case WM_ENDSESSION:
    // FALSE: the session goes on after all, and so does the batch.
    if (wParam) AbortAndWaitForBatch();
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND CreateSessionEndWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = OnSessionEndMessage;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = SessionEndWindowClass;
  RegisterClassExW(&windowClass);
  // Top level, never shown: a message-only window gets no broadcast.
  return CreateWindowExW(0, SessionEndWindowClass, L"vantrel-cli", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

HWND StartSessionEndWindow() {
  auto created = std::make_shared<std::promise<HWND>>();
  std::future<HWND> window = created->get_future();
  // The window lives as long as the process; its thread ends with it.
  std::thread([created] {
    const HWND window = CreateSessionEndWindow();
    created->set_value(window);
    if (window == nullptr) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }).detach();
  return window.get();
}

}  // namespace

HWND WatchSessionEnd() {
  static const HWND window = StartSessionEndWindow();
  return window;
}
#endif
