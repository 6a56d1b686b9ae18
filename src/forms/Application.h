#pragma once
// The application object: message loop, error box, application-wide cursor
// and shortcut keys. There is one, `Application`.

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

class TForm;

// The error box's text: the message with "." added unless it is empty or
// ends with "." or a character below it (so a final blank gets none).
std::wstring ErrorBoxText(std::wstring_view message);

class TApplication {
public:
  using TMessageBoxFunction = std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)>;

  const std::wstring& Title() const { return FTitle; }
  void SetTitle(std::wstring title) { FTitle = std::move(title); }

  // The first form created; closing it ends the message loop.
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and dispatches messages until the loop is ended.
  void Run();
  // Dispatches every pending message, then returns.
  void ProcessMessages();
  // Ends the message loop once the current handler has returned.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The error box for an exception: Exception shows its message, any other
  // std::exception its what() read as UTF-8.
  void ShowException(const std::exception& error);
  // Shows the exception being handled; call it only inside a catch block.
  void HandleException() noexcept;
  // Calls an event handler, if set, showing what it throws in the error box.
  void RaiseEvent(const std::function<void()>& event) noexcept;

  // Tests replace the message box to read what it would show.
  void SetMessageBoxFunction(TMessageBoxFunction function) { FMessageBox = std::move(function); }

  // The hourglass over all the program's windows until RestoreCursor, which
  // returns to the arrow.
  void SetBusyCursor();
  void RestoreCursor();
  bool BusyCursor() const { return FBusyCursor; }

  // The window that owns the program's dialogs: the active one, else the main
  // form, but never a hidden window, which the closing box would activate.
  HWND DialogOwner() const;

private:
  friend class TForm;
  void ProcessMessage(MSG& message);

  std::wstring FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FBusyCursor = false;
  TMessageBoxFunction FMessageBox = MessageBoxW;
};

extern TApplication Application;
