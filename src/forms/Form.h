#pragma once
// A top-level window that hosts controls: the base of the program's windows.
// A derived form builds its controls as members, then calls FinishCreation;
// it extends the form by overriding HandleMessage and the form's events,
// which its controls, its open dialogs and the application raise too.

#include <windows.h>

#include <string>
#include <vector>

#include "Font.h"
#include "Message.h"
#include "WindowBinding.h"

class TControl;
class TFormTaskbarButton;
class TOpenDialog;

enum class TBorderStyle {
  Single,  // thin frame, the user cannot resize by dragging
  Sizeable,
};

struct TFormArgs {
  std::wstring Caption{};
  int ClientWidth = 0;
  int ClientHeight = 0;
  TBorderStyle BorderStyle = TBorderStyle::Sizeable;
  BYTE Charset = DEFAULT_CHARSET;  // of the Tahoma 11 px font all controls use
};

enum class TActivation {
  Activate,   // the form takes the keyboard
  KeepFocus,  // the keyboard stays in the window the user works in
};

// Outer sizes in pixels; 0 sets no limit.
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

class TForm : public TWindowObject {
public:
  // Creates the window hidden. The first form created becomes the main form;
  // the others are owned by it, so only the main form has a task-bar button.
  explicit TForm(const TFormArgs& args);
  // Unbinds the window before destroying it, so no handler of the form or of
  // its controls runs while they are being destroyed.
  ~TForm() override;

  HFONT Font() const { return FFont.Handle(); }

  // Raises FormCreate, then FormResize for the first layout. The derived form
  // calls it at the end of its constructor, when its controls exist; only
  // from then on do its HandleMessage and its events run.
  void FinishCreation();

  std::wstring Text() const;
  void SetText(const std::wstring& text);

  // The outer frame in screen coordinates.
  int Left() const { return Rect().left; }
  int Top() const { return Rect().top; }
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  int ClientWidth() const;
  int ClientHeight() const;
  // The outer frame of the form neither minimized nor maximized, in screen
  // coordinates: where a restore puts it.
  RECT RestoredRect() const;

  const TSizeConstraints& Constraints() const { return FConstraints; }
  void SetConstraints(const TSizeConstraints& constraints) { FConstraints = constraints; }

  void Show();
  void Hide();
  // Asks the form to close, exactly as its close box does.
  void Close();
  bool Visible() const;
  // Shows the form and brings it to the front, also when already visible.
  void BringToFront(TActivation activation = TActivation::Activate);

  // Centres the form in the work area of its monitor.
  void CentreInWorkArea();
  // Centres the form over `other`, inside the work area of other's monitor:
  // right and bottom edges first, then left and top, so that a form larger
  // than the work area keeps its caption reachable.
  void CentreOver(const TForm& other);

  // Lets the form receive dropped files, also when it runs elevated and the
  // files come from a less privileged program.
  void AcceptDroppedFiles();

protected:
  // Sees each message of the form first; returns true when it set the result
  // and DefaultHandler must not see the message. A derived form handles its
  // own messages and leaves every other one to TForm::HandleMessage, the
  // form's own handling, which raises the events below.
  bool HandleMessage(TMessage& message) override;
  // The system's handling of a message; sets its result.
  void DefaultHandler(TMessage& message) const;

  // Raised by FinishCreation.
  virtual void FormCreate() {}
  // Raised when the visible form becomes active. A hidden form raises it only
  // once it is shown (Windows activates the owner of a closing box, hidden or not).
  virtual void FormActivate() {}
  // Raised by the close box, Close and the end of the Windows session;
  // canClose comes in true, and false keeps the form open.
  virtual void FormCloseQuery([[maybe_unused]] bool& canClose) {}
  // Raised after every change of size but a minimize, and for the first layout.
  virtual void FormResize() {}
  // Raised when the user clicks a button or a label of the form (a label
  // with a place in the Tab sequence also by Enter or Space).
  virtual void ControlClick([[maybe_unused]] TControl& sender) {}
  // Raised for each character typed into an edit box of the form, before
  // the box sees it; setting key to 0 swallows it.
  virtual void ControlKeyPress([[maybe_unused]] TControl& sender, [[maybe_unused]] wchar_t& key) {}
  // Raised while the window of an open dialog of the form is set up, before
  // it is shown, and when that window goes away.
  virtual void DialogShow([[maybe_unused]] TOpenDialog& sender) {}
  virtual void DialogClose([[maybe_unused]] TOpenDialog& sender) {}
  // Raised on the main form for every key that goes down in any of the
  // program's windows, before the focused control sees it; handled = true
  // swallows the key.
  virtual void ApplicationShortCut([[maybe_unused]] const MSG& message, [[maybe_unused]] bool& handled) {}

private:
  friend class TApplication;
  friend class TControl;
  friend class TFormTaskbarButton;
  friend class TOpenDialog;

  static ATOM FormClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The keys of a dialog: Tab and Shift+Tab move between the controls, the
  // arrow keys between the push buttons, Enter clicks the focused push button.
  static bool HandleDialogKey(const MSG& message);

  // The events above, raised once the derived form's members exist.
  void RaiseControlClick(TControl& sender);
  void RaiseControlKeyPress(TControl& sender, wchar_t& key);
  void RaiseDialogShow(TOpenDialog& sender);
  void RaiseDialogClose(TOpenDialog& sender);
  void RaiseApplicationShortCut(const MSG& message, bool& handled);

  void Activated(TMessage& message);
  void RaiseActivation();
  bool QueryClose();
  void CloseQueried();
  void Resized(TMessage& message);
  void LimitSize(MINMAXINFO& info) const;
  bool Commanded(TMessage& message);
  bool SetCursorOver(TMessage& message) const;
  void SelectNextControl(HWND from, bool previous) const;
  void SelectNextButton(HWND from, bool previous) const;
  // Centres the form over `area`, then pulls it into `work`.
  void CentreInside(const RECT& area, const RECT& work);
  void MoveTo(int left, int top);
  void Resize(int width, int height);
  RECT Rect() const;

  void AddControl(TControl& control);
  void RemoveControl(TControl& control);

  // Set by FinishCreation: the derived form's members exist.
  bool FCreated = false;
  TFont FFont;
  TSizeConstraints FConstraints;
  std::vector<TControl*> FControls;
  HWND FFocusedControl = nullptr;
  bool FActivationPending = false;
  int FNextControlId = 100;
  // Sees each message of the form first, while it lives (FormTaskbarButton.h).
  TFormTaskbarButton* FTaskbarButton = nullptr;
};
