#pragma once
// How the window layer binds a window to its object, and the one way back
// from a window handle to that object (TWindowObject::FromHwnd).
//
// The layer's own forms are bound by their window class: at WM_NCCREATE the
// form goes into the window's GWLP_USERDATA (Form.cpp). A window the layer
// does not own, a standard control or a window of the open dialog, is bound
// by a subclass with its object as the reference data (TWindowBinding): the
// object stands in front of the window's own procedure until the binding
// ends or the window goes. The GWLP_USERDATA of such a window belongs to its
// class and is never touched.
//
// Both procedures answer the layer's registered message ObjectQueryMessage
// with their object, before any handler sees it: that answer is the lookup,
// so it finds each object where its binding keeps it, and a window that no
// object is bound to answers 0 by DefWindowProcW.

#include <windows.h>

#include "Message.h"

class TWindowObject {
public:
  virtual ~TWindowObject() = default;
  TWindowObject(const TWindowObject&) = delete;
  TWindowObject& operator=(const TWindowObject&) = delete;

  // The object bound to a window of this thread, a form, a control or a
  // binding of the open dialog; nullptr for any other window. Of two
  // bindings of one window, the later.
  static TWindowObject* FromHwnd(HWND hwnd);
  // The message that asks a bound window for its object.
  static UINT ObjectQueryMessage();

  // 0 once the window is gone.
  HWND Handle() const { return FHandle; }

protected:
  TWindowObject() = default;

  // Sees each message of the window first; returns true when it set the
  // result and the window's own handling must not see the message. What it
  // throws reaches the application's error box.
  virtual bool HandleMessage(TMessage& message) = 0;

private:
  friend class TForm;
  friend class TWindowBinding;

  HWND FHandle = nullptr;
};

class TWindowBinding : public TWindowObject {
public:
  explicit TWindowBinding(HWND window);
  // Ends the binding; the window keeps its own procedure.
  ~TWindowBinding() override;

  // The window's own handling of the message being handled; sets its result.
  void CallDefault(TMessage& message) const;

private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);
};
