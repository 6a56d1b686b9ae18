// window-probe: waits for Vantrel's main window in another process, waits
// until its batch is done (a final status text, unchanged for a moment),
// prints what it shows, and optionally closes it, as its close box would.
//   window-probe [--close | --exit | --alt-f4 | --query-end-session] [--cancel-end-session] [--report-below]
//                [--dismiss-error] [--any-status] [--minimize] [--activate-again]
//                [--while-reading NAME] [--timeout SECONDS]
// --report-below moves a visible report window under the main window, as a
// user would drag it, so that a screenshot shows both. --dismiss-error first
// waits for the program's error box, prints its text as error= and whether
// the main window takes drops yet as accepts-drops-before=, and presses OK.
// --any-status takes any settled status text as final (no batch, or one
// whose last file failed while being read or written). --while-reading NAME
// does not wait for the batch's end: it acts as soon as the status shows the
// file NAME being read, and after a close request waits for the program to
// end, printing ended=yes|no and ended-ms= (a program that has not ended
// within 30 s is ended).
// Prints caption=, status=, edit= (the file-name box), limit= (its text
// limit), accepts-drops=yes|no, main=L,T,R,B and, when visible, report=L,T,R,B
// and report-log= (its lines joined by " | ").
// Then, in this order:
// --activate-again writes "probe" into the status bar, moves the main window
//   to 50,60, activates a window of its own and then the main window again,
//   and prints reactivated=yes|no, status-after= and main-after=L,T,R,B;
// --minimize minimizes the main window;
// --cancel-end-session asks for the end of the session and then cancels it,
//   as when another program refuses: prints the answer to WM_QUERYENDSESSION
//   as endsession=, sends WM_ENDSESSION with FALSE and prints the status
//   text once the batch has ended as status-after=;
// --close closes it as its close box does, --exit clicks its Exit button,
// --alt-f4 presses Alt+F4 in it; with --while-reading and a batch still
//   running, prints whether the program still runs a second later as
//   stayed=yes|no, asks again, prints stayed-again=yes|no, then presses Esc;
// --query-end-session ends the Windows session as a log-off does: it prints
//   the answer to WM_QUERYENDSESSION as endsession=, sends WM_ENDSESSION and
//   then ends the process, as Windows does.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

#include "OtherProcessText.h"

namespace {

struct TFound {
  DWORD Process = 0;
  HWND Main = nullptr;
  HWND Report = nullptr;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<TFound*>(data);
  const std::wstring caption = TextOf(window);
  if (found.Main == nullptr && caption.rfind(L"Vantrel  Ver", 0) == 0) {
    found.Main = window;
    GetWindowThreadProcessId(window, &found.Process);
  }
  return TRUE;
}

// The error box: a dialog titled "Vantrel" whose text stands in its static.
BOOL CALLBACK FindErrorBox(HWND window, LPARAM data) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && TextOf(window) == L"Vantrel" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindReport(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<TFound*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == found.Process && window != found.Main && TextOf(window) == L"Report") found.Report = window;
  return TRUE;
}

// The status text once a batch has ended and it has stood for a moment.
std::wstring FinalStatus(HWND status, ULONGLONG deadline) {
  std::wstring text = TextOf(status);
  for (ULONGLONG changed = GetTickCount64(); GetTickCount64() < deadline; Sleep(20)) {
    const std::wstring now = TextOf(status);
    if (now != text) {
      text = now;
      changed = GetTickCount64();
    }
    const bool final = text.rfind(L" Made:", 0) == 0 || text.rfind(L"*", 0) == 0;
    if (final && GetTickCount64() - changed >= 500) break;
  }
  return text;
}

bool AcceptsDrops(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES; }

// Activates a window of the probe's own, then `main` again, as a user who
// switches to another program and back.
bool ActivateAgain(HWND main) {
  const HWND other = CreateWindowExW(0, L"STATIC", L"window-probe", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  bool left = false;
  for (int wait = 0; wait < 50 && !(left = GetForegroundWindow() == other); ++wait) Sleep(20);
  SetForegroundWindow(main);
  bool back = false;
  for (int wait = 0; wait < 50 && !(back = GetForegroundWindow() == main); ++wait) Sleep(20);
  DestroyWindow(other);
  Sleep(1000);  // time for anything the activation might start
  return left && back;
}

void PrintRect(const char* name, HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("%s=%ld,%ld,%ld,%ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

std::string Utf8(const std::wstring& text) {
  std::string bytes(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool close = false;
  bool exit = false;
  bool queryEndSession = false;
  bool reportBelow = false;
  bool dismissError = false;
  bool anyStatus = false;
  bool minimize = false;
  bool activateAgain = false;
  bool altF4 = false;
  bool cancelEndSession = false;
  std::wstring whileReading;
  double timeout = 60;
  const struct {
    const wchar_t* Name;
    bool& Set;
  } switches[] = {
      {L"--close", close},
      {L"--exit", exit},
      {L"--query-end-session", queryEndSession},
      {L"--report-below", reportBelow},
      {L"--dismiss-error", dismissError},
      {L"--any-status", anyStatus},
      {L"--minimize", minimize},
      {L"--activate-again", activateAgain},
      {L"--alt-f4", altF4},
      {L"--cancel-end-session", cancelEndSession},
  };
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--timeout") == 0 && i + 1 < argc) {
      timeout = std::wcstod(argv[++i], nullptr);
      continue;
    }
    if (std::wcscmp(argv[i], L"--while-reading") == 0 && i + 1 < argc) {
      whileReading = L" " + std::wstring(argv[++i]) + L"  Reading (";
      continue;
    }
    const auto known = std::find_if(std::begin(switches), std::end(switches),
                                    [&](const auto& option) { return std::wcscmp(argv[i], option.Name) == 0; });
    // A misspelt option would drive the window otherwise than its test says.
    if (known == std::end(switches)) {
      std::fwprintf(stderr, L"window-probe: unknown option %ls\n", argv[i]);
      return 2;
    }
    known->Set = true;
  }
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout * 1000);

  if (dismissError) {
    HWND box = nullptr;
    while (box == nullptr && GetTickCount64() < deadline) {
      EnumWindows(FindErrorBox, reinterpret_cast<LPARAM>(&box));
      if (box == nullptr) Sleep(20);
    }
    if (box == nullptr) {
      std::fprintf(stderr, "window-probe: no error box within %.0f s\n", timeout);
      return 1;
    }
    std::printf("error=%s\n", Utf8(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
    // The box stands before the first activation: the main window exists, hidden.
    TFound early;
    EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&early));
    if (early.Main != nullptr) std::printf("accepts-drops-before=%s\n", AcceptsDrops(early.Main) ? "yes" : "no");
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }

  TFound found;
  HWND status = nullptr;
  std::wstring statusText;
  ULONGLONG changed = GetTickCount64();
  while (GetTickCount64() < deadline) {
    if (found.Main == nullptr) EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&found));
    if (found.Main != nullptr && status == nullptr)
      status = FindWindowExW(found.Main, nullptr, L"msctls_statusbar32", nullptr);
    if (status != nullptr) {
      const std::wstring text = TextOf(status);
      if (text != statusText) {
        statusText = text;
        changed = GetTickCount64();
      }
      if (!whileReading.empty()) {
        if (statusText.rfind(whileReading, 0) == 0) break;
      } else {
        // A failing file's text is final only when no other file follows.
        const bool final = anyStatus || statusText.rfind(L" Made:", 0) == 0 || statusText.rfind(L"*", 0) == 0 ||
                           statusText.rfind(L"  Can not", 0) == 0;
        if (final && GetTickCount64() - changed >= 500) break;
      }
    }
    Sleep(20);
  }
  if (found.Main == nullptr || status == nullptr) {
    std::fprintf(stderr, "window-probe: no Vantrel window within %.0f s\n", timeout);
    return 1;
  }
  EnumWindows(FindReport, reinterpret_cast<LPARAM>(&found));
  if (reportBelow && found.Report != nullptr && IsWindowVisible(found.Report)) {
    RECT main;
    GetWindowRect(found.Main, &main);
    SetWindowPos(found.Report, nullptr, main.left, main.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(300);
  }
  const HWND edit = FindWindowExW(found.Main, nullptr, L"Edit", nullptr);
  std::printf("caption=%s\nstatus=%s\n", Utf8(TextOf(found.Main)).c_str(), Utf8(statusText).c_str());
  std::printf("edit=%s\nlimit=%lld\n", Utf8(TextOf(edit)).c_str(),
              static_cast<long long>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)));
  std::printf("accepts-drops=%s\n", AcceptsDrops(found.Main) ? "yes" : "no");
  PrintRect("main", found.Main);
  if (found.Report != nullptr && IsWindowVisible(found.Report)) {
    PrintRect("report", found.Report);
    std::wstring log = TextOf(FindWindowExW(found.Report, nullptr, L"Edit", nullptr));
    for (std::size_t at; (at = log.find(L"\r\n")) != std::wstring::npos;) log.replace(at, 2, L" | ");
    std::printf("report-log=%s\n", Utf8(log).c_str());
  }
  std::fflush(stdout);
  const bool inTime = GetTickCount64() < deadline;

  if (activateAgain) {
    SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"probe"));
    SetWindowPos(found.Main, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::printf("reactivated=%s\n", ActivateAgain(found.Main) ? "yes" : "no");
    std::printf("status-after=%s\n", Utf8(TextOf(status)).c_str());
    PrintRect("main-after", found.Main);
  }
  if (minimize) {
    ShowWindow(found.Main, SW_MINIMIZE);
    Sleep(300);
    std::printf("minimized=%s\n", IsIconic(found.Main) ? "yes" : "no");
  }
  std::fflush(stdout);
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, found.Process);
  const auto running = [&] { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; };
  if (cancelEndSession) {
    const LRESULT answer = SendMessageW(found.Main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(found.Main, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    std::printf("endsession=%lld\nstatus-after=%s\n", static_cast<long long>(answer),
                Utf8(FinalStatus(status, deadline)).c_str());
  }
  const auto requestClose = [&] {
    if (close) PostMessageW(found.Main, WM_CLOSE, 0, 0);
    if (exit) PostMessageW(FindWindowExW(found.Main, nullptr, L"Button", L"Exit"), BM_CLICK, 0, 0);
    if (altF4) {
      const UINT scanCode = MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
      PostMessageW(found.Main, WM_SYSKEYDOWN, VK_F4, 1 | (scanCode << 16) | (KF_ALTDOWN << 16));
    }
  };
  requestClose();
  if (!whileReading.empty() && (close || exit || altF4)) {
    if (!cancelEndSession) {
      Sleep(1000);
      std::printf("stayed=%s\n", running() ? "yes" : "no");
      requestClose();
      Sleep(500);
      std::printf("stayed-again=%s\n", running() ? "yes" : "no");
      const HWND keyboard = edit != nullptr ? edit : found.Main;
      PostMessageW(keyboard, WM_KEYDOWN, VK_ESCAPE, 1 | (MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16));
    }
    const ULONGLONG askedAt = GetTickCount64();
    const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    std::printf("ended=%s\nended-ms=%llu\n", ended ? "yes" : "no", GetTickCount64() - askedAt);
    if (!ended) TerminateProcess(process, 1);
  }
  if (queryEndSession) {
    const LRESULT answer = SendMessageW(found.Main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    std::printf("endsession=%lld\n", static_cast<long long>(answer));
    std::fflush(stdout);
    SendMessageW(found.Main, WM_ENDSESSION, answer, ENDSESSION_LOGOFF);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
  }
  if (process != nullptr) CloseHandle(process);
  return inTime ? 0 : 1;
}
