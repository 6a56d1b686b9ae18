// window-probe: waits for Vantrel's main window in another process, waits
// until its batch is done (a final status text, unchanged for a moment),
// prints what it shows, and optionally closes it, as its close box would.
//   window-probe [--close] [--report-below] [--dismiss-error] [--timeout SECONDS]
// --report-below moves a visible report window under the main window, as a
// user would drag it, so that a screenshot shows both. --dismiss-error first
// waits for the program's error box, prints its text as error= and presses OK.
// Prints caption=, status=, main=L,T,R,B and, when visible, report=L,T,R,B.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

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

void PrintRect(const char* name, HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("%s=%ld,%ld,%ld,%ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

std::string Utf8(const std::wstring& text) {
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool close = false;
  bool reportBelow = false;
  bool dismissError = false;
  double timeout = 60;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--close") == 0)
      close = true;
    else if (std::wcscmp(argv[i], L"--report-below") == 0)
      reportBelow = true;
    else if (std::wcscmp(argv[i], L"--dismiss-error") == 0)
      dismissError = true;
    else if (std::wcscmp(argv[i], L"--timeout") == 0 && i + 1 < argc)
      timeout = std::wcstod(argv[++i], nullptr);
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
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }

  TFound found;
  HWND status = nullptr;
  std::wstring statusText;
  ULONGLONG changed = GetTickCount64();
  while (GetTickCount64() < deadline) {
    if (found.Main == nullptr) EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&found));
    if (found.Main != nullptr && status == nullptr) status = FindWindowExW(found.Main, nullptr, L"msctls_statusbar32", nullptr);
    if (status != nullptr) {
      const std::wstring text = TextOf(status);
      if (text != statusText) {
        statusText = text;
        changed = GetTickCount64();
      }
      // A failing file's text is final only when no other file follows.
      // After an error box at start-up no batch need follow: any settled text will do.
      const bool final = dismissError || statusText.rfind(L" Made:", 0) == 0 || statusText.rfind(L"*", 0) == 0 ||
                         statusText.rfind(L"  Can not", 0) == 0;
      if (final && GetTickCount64() - changed >= 500) break;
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
  std::printf("caption=%s\nstatus=%s\n", Utf8(TextOf(found.Main)).c_str(), Utf8(statusText).c_str());
  PrintRect("main", found.Main);
  if (found.Report != nullptr && IsWindowVisible(found.Report)) PrintRect("report", found.Report);
  std::fflush(stdout);
  if (close) PostMessageW(found.Main, WM_CLOSE, 0, 0);
  return GetTickCount64() < deadline ? 0 : 1;
}
