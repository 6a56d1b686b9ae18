#pragma once
// The task-bar button of the program: a long task's progress on it, and a
// flash that calls the user back when the program is not in the foreground.
// An interface, so that tests can record the calls and refuse the foreground.

enum class TTaskbarProgress {
  None,    // no progress bar
  Normal,  // the bar grows with each value
  Error,   // red; later values still move it
};

class TTaskbarButton {
public:
  virtual ~TTaskbarButton() = default;

  virtual void SetProgressState(TTaskbarProgress state) = 0;
  // 0 to 100; in the state None it starts a Normal bar.
  virtual void SetProgressValue(int percent) = 0;
  // Flashes the button until the user comes back to the program.
  virtual void Flash() = 0;
  // Whether the window in the foreground is one of the program's own.
  virtual bool ProgramInForeground() const = 0;
};
