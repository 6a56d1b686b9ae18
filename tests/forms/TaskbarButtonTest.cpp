// The task-bar button over the shell as Wine offers it: Wine's shell sends no
// "TaskbarButtonCreated", and its task-bar list, if any, draws nothing. What
// Windows draws on the button only Windows shows.
#include <gtest/gtest.h>

#include <optional>

#include "Form.h"
#include "FormTaskbarButton.h"
#include "TestForms.h"

namespace {

// The form shows its messages to the button it holds, as the main window's
// does, with no code of its own.
struct TFormWithButton : TForm {
  TFormWithButton() : TForm({.ClientWidth = 200, .ClientHeight = 100}) { FinishCreation(); }
  std::optional<TFormTaskbarButton> Button;
};

TEST(FormTaskbarButton, UsesTheShellsListOnlyOnceAnnouncedAndFailsNoCallWithoutIt) {
  TFormWithButton form;
  form.BringToFront();
  Application.ProcessMessages();
  {
    TFormTaskbarButton& button = form.Button.emplace(form);
    const auto everyCall = [&] {
      button.SetProgressValue(40);
      button.SetProgressState(TTaskbarProgress::Error);
      button.SetProgressValue(60);
      button.SetProgressState(TTaskbarProgress::None);
      button.Flash();
    };
    everyCall();
    EXPECT_FALSE(button.HasTaskbarList()) << "no call of the list before the shell announces the button";

    SendMessageW(form.Handle(), RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    RecordProperty("wine_taskbar_list", button.HasTaskbarList() ? "yes" : "no");
    everyCall();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(button.ProgramInForeground());
    EXPECT_TRUE(button.Flashing());
    // The user comes back: the flash stops.
    SendMessageW(form.Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_FALSE(button.Flashing());
  }
  form.Button.reset();
  form.Hide();
}

}  // namespace
