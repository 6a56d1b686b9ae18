#pragma once
// Log-off and shutdown for the console tool on Windows. A console program
// that has loaded user32 gets no console control event for them; like any
// program with a window it is asked through WM_QUERYENDSESSION and told
// through WM_ENDSESSION, and ended once it has answered the last. A hidden
// top-level window on a thread of its own takes both: the query is answered
// yes and stops nothing; the end stops the batch as Ctrl+C does, and its
// answer waits until the outputs are whole.

#ifdef _WIN32
#include <windows.h>

// The window's class, by which a test finds it from another process.
inline constexpr wchar_t SessionEndWindowClass[] = L"VantrelCliSessionEnd";

// Starts the window's thread the first time and returns the window; nullptr
// where no window can be made (a process without a desktop).
HWND WatchSessionEnd();
#endif
