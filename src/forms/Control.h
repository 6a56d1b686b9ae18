#pragma once
// The base of the controls: one child window of a form, a window of a
// standard class bound to its wrapper (WindowBinding.h), which sees the
// window's messages and its parent's notifications. The window goes with its
// form's window: a wrapper that ends unbinds it, so no wrapper code runs
// while a form and its controls are being destroyed.

#include <windows.h>

#include <string>

#include "Message.h"
#include "WindowBinding.h"

class TForm;

// Creation arguments of every control; positions are in the parent's client area.
struct TControlArgs {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::wstring Caption{};
  // Place in the Tab sequence; -1 puts the control after those created before it.
  int TabOrder = -1;
  // The cursor over the control (IDC_HAND...), unless the application shows
  // its busy cursor; nullptr keeps the control's own.
  const wchar_t* Cursor = nullptr;
};

class TControl : public TWindowBinding {
public:
  ~TControl() override;

  int Left() const { return Rect().left; }
  int Top() const { return Rect().top; }
  int Width() const;
  int Height() const;
  virtual void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

protected:
  TControl(TForm& parent, const wchar_t* className, DWORD style, DWORD exStyle, const TControlArgs& args);

  TForm& Parent() const { return FParent; }
  // Sees each message before the control does; returns true when it set the
  // result and the control must not see the message.
  bool HandleMessage(TMessage& message) override;
  // The control's own handling of a message; sets its result.
  void DefaultHandler(TMessage& message) const { CallDefault(message); }
  // A WM_COMMAND notification code the control sent its parent.
  virtual void Notified(WORD) {}
  // The parent's client area changed size.
  virtual void ParentResized() {}
  // The parent form's control events, with this control as the sender.
  void RaiseClick();
  void RaiseKeyPress(wchar_t& key);

private:
  friend class TForm;
  RECT Rect() const;

  TForm& FParent;
  int FTabOrder;
  const wchar_t* FCursor;
};
