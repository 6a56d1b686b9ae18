#pragma once
// The work area of a monitor: its area less the task bar and docked tool bars,
// and the rules that centre a window and pull it into it.

#include <windows.h>

#include <array>

// The work area of the monitor that holds the window, or of the nearest one.
RECT GetWorkArea(HWND window);

// Sets left and top, the outer frame of a window of the given size, so that
// the window's centre is the centre of `area`; each halving truncates toward
// zero, so a difference of 101 pixels gives 50, one of -101 gives -50.
void CentreIn(const RECT& area, int width, int height, int& left, int& top);

enum class TWorkAreaEdge { Left, Top, Right, Bottom };

// The edges in the order they pull the window in, each edge once. A window
// larger than the work area cannot lie inside it: of the two edges of that
// axis, the one applied last is where it ends.
using TClampOrder = std::array<TWorkAreaEdge, 4>;

// Moves left and top, the outer frame of a window of the given size, edge by
// edge in `order`, so that the frame does not cross that edge of `work`.
void ClampToWorkArea(const RECT& work, int width, int height, const TClampOrder& order, int& left, int& top);
