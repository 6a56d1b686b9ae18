// Times a Windows program from its start to its end, under Wine or Windows.
//   TimeUnderWine console PROGRAM FILE   the program ends by itself
//   TimeUnderWine window PROGRAM FILE    the window program: once its status
//                                        bar shows " Made:", it is closed
// Prints the seconds and the exit code. The clock runs inside this process,
// so both kinds of run are timed alike, without Wine's own start-up.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

constexpr const wchar_t* MainCaption = L"Vantrel  Ver2.04";
constexpr const wchar_t* MadePrefix = L" Made:";
// A poll costs the program a message; this adds at most 5 ms to a run.
constexpr DWORD PollMilliseconds = 5;
constexpr ULONGLONG GiveUpMilliseconds = 10 * 60 * 1000;

struct TFindWindow {
  DWORD ProcessId;
  HWND Found = nullptr;
};

BOOL CALLBACK OnTopWindow(HWND window, LPARAM parameter) {
  auto& find = *reinterpret_cast<TFindWindow*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  if (processId != find.ProcessId || std::wcscmp(caption, MainCaption) != 0) return TRUE;
  find.Found = window;
  return FALSE;
}

// Watches the window program: finds its main window and status bar, and once
// the status text starts with " Made:" asks the main window to close, as its
// close box does, once.
class TWindowWatch {
public:
  explicit TWindowWatch(DWORD processId) : FProcessId(processId) {}

  void Poll() {
    if (FCloseAsked) return;
    if (FStatusBar == nullptr && !FindStatusBar()) return;
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    // The program answers between its sentences; a hung one must not hang this.
    if (!SendMessageTimeoutW(FStatusBar, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied))
      return;
    if (std::wstring_view(text, copied).starts_with(MadePrefix)) {
      PostMessageW(FMainWindow, WM_CLOSE, 0, 0);
      FCloseAsked = true;
    }
  }

private:
  bool FindStatusBar() {
    TFindWindow find{FProcessId};
    EnumWindows(OnTopWindow, reinterpret_cast<LPARAM>(&find));
    if (find.Found == nullptr) return false;
    FMainWindow = find.Found;
    FStatusBar = FindWindowExW(FMainWindow, nullptr, L"msctls_statusbar32", nullptr);
    return FStatusBar != nullptr;
  }

  DWORD FProcessId;
  HWND FMainWindow = nullptr;
  HWND FStatusBar = nullptr;
  bool FCloseAsked = false;
};

int Fail(const char* what) {
  std::fprintf(stderr, "TimeUnderWine: %s (error %lu)\n", what, GetLastError());
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || (std::wcscmp(argv[1], L"console") != 0 && std::wcscmp(argv[1], L"window") != 0)) {
    std::fputs("usage: TimeUnderWine console|window PROGRAM FILE\n", stderr);
    return 2;
  }
  const bool isWindow = std::wcscmp(argv[1], L"window") == 0;
  std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\" \"" + argv[3] + L"\"";

  // The console tool's report would otherwise mix with the figures.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process{};

  LARGE_INTEGER frequency, started, ended;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&started);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return Fail("cannot start the program");

  const ULONGLONG giveUp = GetTickCount64() + GiveUpMilliseconds;
  TWindowWatch watch(process.dwProcessId);
  while (WaitForSingleObject(process.hProcess, PollMilliseconds) == WAIT_TIMEOUT) {
    if (isWindow) watch.Poll();
    if (GetTickCount64() > giveUp) {
      TerminateProcess(process.hProcess, 3);
      return Fail("the program did not finish in time");
    }
  }
  QueryPerformanceCounter(&ended);

  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(nul);
  const double seconds = static_cast<double>(ended.QuadPart - started.QuadPart) /
                         static_cast<double>(frequency.QuadPart);
  std::printf("%.4f %lu\n", seconds, exitCode);
  return 0;
}
