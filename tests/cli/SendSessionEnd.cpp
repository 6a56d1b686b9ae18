// Test helper: logs off as Windows does, to the console tool that runs
// beside it, then lists the current folder as it is at that moment.
//   send-session-end.exe [--forced | --cancelled]
// Waits up to 10 s for the tool's session-end window, sends it
// WM_QUERYENDSESSION and prints the answer (--forced: no query, as in a
// forced shutdown), sends WM_ENDSESSION (--cancelled: with FALSE, as when
// another program refused and the user cancelled) and, once that has
// returned (Windows may end the tool from then on), prints each name in the
// folder on a line of its own. Exit status 1: no window.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "SessionEndWindow.h"

int main(int argc, char** argv) {
  const bool forced = argc > 1 && std::strcmp(argv[1], "--forced") == 0;
  const bool cancelled = argc > 1 && std::strcmp(argv[1], "--cancelled") == 0;
  HWND window = nullptr;
  for (int attempt = 0; attempt < 200 && window == nullptr; ++attempt) {
    window = FindWindowW(SessionEndWindowClass, nullptr);
    if (window == nullptr) Sleep(50);
  }
  if (window == nullptr) {
    std::puts("no session-end window");
    return 1;
  }
  if (!forced)
    std::printf("query answered %d\n",
                static_cast<int>(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)));
  SendMessageW(window, WM_ENDSESSION, !cancelled, forced ? ENDSESSION_CRITICAL : ENDSESSION_LOGOFF);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.cFileName[0] != '.') std::printf("%s\n", found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 0;
}
