// hold-desktop: keeps Wine's desktop open for a whole test session, until the
// session's server ends it. Wine closes a desktop about a second after the
// last process with a window on it has ended; a test process that starts in
// that moment meets a desktop on its way out, and its first window may fail.
// A message-only window is enough to count as the desktop's user, and it
// shows nowhere, takes no focus and is listed by no window enumeration.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (!CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr)) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
