#pragma once
// The work area of a monitor: its area less the task bar and docked tool bars.

#include <windows.h>

// The work area of the monitor that holds the window, or of the nearest one.
RECT GetWorkArea(HWND window);
