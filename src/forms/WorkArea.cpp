#include "WorkArea.h"

RECT GetWorkArea(HWND window) {
  MONITORINFOEXW information{};
  static_assert(sizeof information == 104);
  information.cbSize = sizeof information;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &information);
  return information.rcWork;
}

void CentreIn(const RECT& area, int width, int height, int& left, int& top) {
  left = area.left + (area.right - area.left - width) / 2;
  top = area.top + (area.bottom - area.top - height) / 2;
}

void ClampToWorkArea(const RECT& work, int width, int height, const TClampOrder& order, int& left, int& top) {
  for (const TWorkAreaEdge edge : order) {
    switch (edge) {
    case TWorkAreaEdge::Left:
      if (left < work.left) left = work.left;
      break;
    case TWorkAreaEdge::Top:
      if (top < work.top) top = work.top;
      break;
    case TWorkAreaEdge::Right:
      if (left > work.right - width) left = work.right - width;
      break;
    case TWorkAreaEdge::Bottom:
      if (top > work.bottom - height) top = work.bottom - height;
      break;
    }
  }
}
