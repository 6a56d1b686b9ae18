#pragma once
// The task-bar button of a form, through the shell's task-bar list
// (ITaskbarList3) and FlashWindowEx. The shell announces the button with the
// registered message "TaskbarButtonCreated", again after Explorer restarts;
// until then, and where the shell offers no task-bar list (Wine), the
// progress calls change nothing and fail nothing.

#include <windows.h>
#include <shobjidl.h>

#include <memory>

#include "Form.h"
#include "Message.h"
#include "TaskbarButton.h"

class TFormTaskbarButton final : public TTaskbarButton {
public:
  // The form shows the button each of its messages as long as the button lives.
  explicit TFormTaskbarButton(TForm& form);
  ~TFormTaskbarButton() override;
  TFormTaskbarButton(const TFormTaskbarButton&) = delete;
  TFormTaskbarButton& operator=(const TFormTaskbarButton&) = delete;

  void SetProgressState(TTaskbarProgress state) override;
  void SetProgressValue(int percent) override;
  void Flash() override;
  bool ProgramInForeground() const override;

  // Whether the shell's task-bar list serves the button.
  bool HasTaskbarList() const { return FTaskbarList != nullptr; }
  // Whether the button flashes until the user comes back to the program.
  bool Flashing() const { return FFlashing; }

private:
  friend class TForm;

  // Looks at a message of the form before the form handles it as it would
  // without the button: the button takes "TaskbarButtonCreated" and
  // WM_ACTIVATEAPP.
  void FormMessage(const TMessage& message);

  struct TRelease {
    void operator()(IUnknown* object) const { object->Release(); }
  };

  void ButtonCreated();
  void ApplyProgress() const;
  void StopFlashing();

  TForm& FForm;
  const UINT FButtonCreatedMessage;
  const bool FComInitialized;
  std::unique_ptr<ITaskbarList3, TRelease> FTaskbarList;
  // Kept for a button that the shell makes anew.
  TTaskbarProgress FState = TTaskbarProgress::None;
  int FPercent = 0;
  bool FFlashing = false;
};
