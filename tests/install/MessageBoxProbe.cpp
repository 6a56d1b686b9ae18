// message-box-probe: drives an NSIS wizard of another process, whose caption
// begins with "Vantrel", to its first message box: it presses the wizard's
// default button (Next, Install, Uninstall) while that is enabled. It prints
// the box's text as text= and its buttons as buttons=, presses Retry, prints
// the text of the box that comes next as text-after-retry=, presses Cancel,
// and closes the wizard's last page (Close, or Cancel after an abort). Exit status 1 when it runs out of time.
//   message-box-probe [--timeout SECONDS]

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "OtherProcessText.h"
#include "ProbeTimeout.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// A message box is a dialog with a Retry button; the wizard has none.
struct TFound {
  HWND Box = nullptr;
  HWND Wizard = nullptr;
};

BOOL CALLBACK FindDialogs(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<TFound*>(data);
  if (ClassOf(window) == L"#32770" && TextOf(window).rfind(L"Vantrel", 0) == 0) {
    (GetDlgItem(window, IDRETRY) != nullptr ? found.Box : found.Wizard) = window;
  }
  return TRUE;
}

struct TBoxTexts {
  std::wstring Text;
  std::wstring Buttons;
};

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM data) {
  auto& texts = *reinterpret_cast<TBoxTexts*>(data);
  const std::wstring name = ClassOf(child);
  const std::wstring text = TextOf(child);
  if (name == L"Static" && text.size() > texts.Text.size()) {
    texts.Text = text;
  } else if (name == L"Button") {
    texts.Buttons += (texts.Buttons.empty() ? L"" : L" ") + text;
  }
  return TRUE;
}

TBoxTexts ReadBox(HWND box) {
  TBoxTexts texts;
  EnumChildWindows(box, ReadBoxChild, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const ULONGLONG timeout_ms = ProbeTimeoutMilliseconds(argc, argv);
  enum { FirstBox, SecondBox, Closing } stage = FirstBox;
  HWND first_box = nullptr;
  bool seen = false;
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  while (GetTickCount64() < end) {
    TFound found;
    EnumWindows(FindDialogs, reinterpret_cast<LPARAM>(&found));
    if (found.Box != nullptr && stage == FirstBox) {
      const TBoxTexts texts = ReadBox(found.Box);
      std::wprintf(L"text=%ls\nbuttons=%ls\n", texts.Text.c_str(), texts.Buttons.c_str());
      Press(found.Box, IDRETRY);
      first_box = found.Box;
      stage = SecondBox;
    } else if (found.Box != nullptr && found.Box != first_box && stage == SecondBox) {
      std::wprintf(L"text-after-retry=%ls\n", ReadBox(found.Box).Text.c_str());
      Press(found.Box, IDCANCEL);
      stage = Closing;
    } else if (found.Box == nullptr && found.Wizard != nullptr && stage != SecondBox) {
      seen = true;
      // A page that an abort ends offers only Cancel.
      for (const int button : {IDOK, IDCANCEL}) {
        const HWND control = GetDlgItem(found.Wizard, button);
        if (control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control) &&
            (button == IDOK || stage == Closing)) {
          Press(found.Wizard, button);
          // One press per page.
          Sleep(500);
          break;
        }
      }
    } else if (found.Wizard == nullptr && found.Box == nullptr && seen && stage == Closing) {
      std::fflush(stdout);
      return 0;
    }
    Sleep(50);
  }
  std::wprintf(L"timeout\n");
  std::fflush(stdout);
  return 1;
}
