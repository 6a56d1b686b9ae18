#pragma once
// How the window layer binds a window it does not own to its object: the
// standard controls and the windows of the open dialog (its own forms are
// bound by their window class, Form.cpp). The object's handler stands in
// front of the window's own procedure (a subclass with the binding as its
// reference data) until the binding ends or the window goes.

#include <windows.h>

#include <functional>

#include "Message.h"

class TWindowBinding {
public:
  // Sees every message of the window; it leaves a message to the window's
  // own procedure with CallDefault. What it throws reaches the error box.
  using THandler = std::function<void(TMessage& message)>;

  TWindowBinding(HWND window, THandler handler);
  // Ends the binding; the window keeps its own procedure.
  ~TWindowBinding();
  TWindowBinding(const TWindowBinding&) = delete;
  TWindowBinding& operator=(const TWindowBinding&) = delete;

  // 0 once the window is gone.
  HWND Handle() const { return FHandle; }
  // The window's own handling of the message being handled; sets its result.
  void CallDefault(TMessage& message) const;

private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

  HWND FHandle;
  THandler FHandler;
};
