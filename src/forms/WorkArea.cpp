#include "WorkArea.h"

RECT GetWorkArea(HWND window) {
  MONITORINFOEXW information{};
  static_assert(sizeof information == 104);
  information.cbSize = sizeof information;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &information);
  return information.rcWork;
}
