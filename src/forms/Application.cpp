/*
 * Runs the window program's message loop and its error box. Run blocks in GetMessageW until the
 * quit message. ProcessMessages empties the queue during long work and only records a quit. Each
 * key message goes first to the main form's shortcuts, then to the dialog keys, before it is
 * dispatched. Exceptions from handlers end in HandleException, which shows them through
 * FMessageBox.
 */
#include "Application.h"

#include "Exception.h"
#include "Form.h"
#include "Utf8Text.h"

TApplication Application;

std::wstring ErrorBoxText(std::wstring_view message) {
  std::wstring text(message);
  // The last character is compared with '.', so a letter or digit gets a dot ("Disk full" gives
  // "Disk full."), while '.', a blank, '!' or ')' gets none.
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  MSG message;
  while (!FTerminated) {
    // GetMessageW returns 0 for the quit message and -1 when it fails; either one ends the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      FTerminated = true;
      break;
    }
    ProcessMessage(message);
  }
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A batch may still be running: keep dispatching after the quit request.
    if (message.message == WM_QUIT)
      FTerminated = true;
    else
      ProcessMessage(message);
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ProcessMessage(MSG& message) {
  if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && FMainForm) {
    bool handled = false;
    try {
      FMainForm->RaiseApplicationShortCut(message, handled);
    } catch (...) {
      HandleException();
    }
    if (handled) return;
  }
  if (TForm::HandleDialogKey(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  const std::wstring text = ErrorBoxText(own ? own->Message() : WideFromUtf8(error.what()));
  FMessageBox(DialogOwner(), text.c_str(), FTitle.c_str(), MB_ICONERROR | MB_OK);
}

void TApplication::HandleException() noexcept {
  try {
    try {
      // The exception being handled is thrown again so that it can be sorted by type; anything
      // that is no std::exception shows as "Unknown error."
      throw;
    } catch (const std::exception& error) {
      ShowException(error);
    } catch (...) {
      ShowException(Exception(L"Unknown error"));
    }
  } catch (...) {
    // Not even the box could be shown (out of memory): the program goes on.
  }
}

void TApplication::RaiseEvent(const std::function<void()>& event) noexcept {
  if (!event) return;
  try {
    event();
  } catch (...) {
    HandleException();
  }
}

void TApplication::SetBusyCursor() {
  FBusyCursor = true;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void TApplication::RestoreCursor() {
  FBusyCursor = false;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

HWND TApplication::DialogOwner() const {
  // A hidden active window is passed over, and with no visible main form the box gets no owner.
  if (HWND active = GetActiveWindow(); active && IsWindowVisible(active)) return active;
  return FMainForm && FMainForm->Visible() ? FMainForm->Handle() : nullptr;
}
