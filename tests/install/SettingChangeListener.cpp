// setting-change-listener: a hidden top-level window that waits for a
// broadcast WM_SETTINGCHANGE naming "Environment", as Explorer does before it
// starts consoles with the new PATH. Prints "ready" once its window is there,
// then "setting-change=" and the area each broadcast names; exits 0 after
// the one for "Environment", 1 when the time runs out first.
//   setting-change-listener [--timeout SECONDS]

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "ProbeTimeout.h"

namespace {

bool GEnvironmentAnnounced = false;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETTINGCHANGE) {
    const auto* area = reinterpret_cast<const wchar_t*>(lparam);
    std::wprintf(L"setting-change=%ls\n", area != nullptr ? area : L"");
    std::fflush(stdout);
    GEnvironmentAnnounced = GEnvironmentAnnounced || (area != nullptr && std::wcscmp(area, L"Environment") == 0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const ULONGLONG timeout_ms = ProbeTimeoutMilliseconds(argc, argv);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = ListenerProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"SettingChangeListener";
  RegisterClassW(&window_class);
  if (CreateWindowExW(0, window_class.lpszClassName, L"setting-change-listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                      nullptr, nullptr, window_class.hInstance, nullptr) == nullptr) {
    std::wprintf(L"no window: error %lu\n", GetLastError());
    return 1;
  }
  std::wprintf(L"ready\n");
  std::fflush(stdout);
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  while (!GEnvironmentAnnounced && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
  }
  return GEnvironmentAnnounced ? 0 : 1;
}
