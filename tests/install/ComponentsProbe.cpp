// components-probe: drives an NSIS wizard of another process, whose caption
// begins with "Vantrel", through its pages with the default button (I Agree,
// Next, Install, Close). On the components page it unticks the component at
// position N of the list (0 is the first), as a user does with the keyboard:
// selects it and presses Space. Exit status 1 when it runs out of time or
// finds no components page.
//   components-probe --untick N [--timeout SECONDS]

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "ProbeTimeout.h"

namespace {

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

bool HasClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  GetClassNameW(window, found, static_cast<int>(std::size(found)));
  return std::wcscmp(found, name) == 0;
}

BOOL CALLBACK FindWizard(HWND window, LPARAM data) {
  if (HasClass(window, L"#32770") && TextOf(window).rfind(L"Vantrel", 0) == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindTree(HWND window, LPARAM data) {
  if (HasClass(window, WC_TREEVIEWW) && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int untick = -1;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wcscmp(argv[i], L"--untick") == 0) untick = std::wcstol(argv[i + 1], nullptr, 10);
  if (untick < 0) {
    std::fwprintf(stderr, L"components-probe: --untick N is missing\n");
    return 2;
  }
  const ULONGLONG end = GetTickCount64() + ProbeTimeoutMilliseconds(argc, argv);
  bool seen = false;
  bool unticked = false;
  while (GetTickCount64() < end) {
    HWND wizard = nullptr;
    EnumWindows(FindWizard, reinterpret_cast<LPARAM>(&wizard));
    if (wizard == nullptr) {
      if (seen) return unticked ? 0 : 1;
      Sleep(50);
      continue;
    }
    seen = true;
    HWND tree = nullptr;
    EnumChildWindows(wizard, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (tree != nullptr && !unticked) {
      auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
      for (int i = 0; i < untick && item != nullptr; ++i)
        item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
      if (item == nullptr) return 1;
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      SetForegroundWindow(wizard);
      PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 1 | (MapVirtualKeyW(VK_SPACE, MAPVK_VK_TO_VSC) << 16));
      Sleep(300);
      unticked = true;
    }
    const HWND next = GetDlgItem(wizard, IDOK);
    if (next != nullptr && IsWindowEnabled(next) && IsWindowVisible(next)) {
      PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(next));
      // One press per page.
      Sleep(500);
    }
    Sleep(50);
  }
  std::wprintf(L"timeout\n");
  return 1;
}
