// The task-bar button over the shell as Wine offers it: Wine's shell sends no
// "TaskbarButtonCreated", and its task-bar list, if any, draws nothing. What
// Windows draws on the button only Windows shows.
#include <gtest/gtest.h>

#include "Form.h"
#include "FormTaskbarButton.h"
#include "TestForms.h"

namespace {

TEST(FormTaskbarButton, UsesTheShellsListOnlyOnceAnnouncedAndFailsNoCallWithoutIt) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  form.BringToFront();
  Application.ProcessMessages();
  {
    TFormTaskbarButton button(form);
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
    EXPECT_TRUE(form.HasMessageHandler(WM_ACTIVATEAPP));
    // The user comes back: the flash stops.
    SendMessageW(form.Handle(), WM_ACTIVATEAPP, TRUE, 0);
  }
  // Gone with the button, its handlers go too: none may call into it later.
  EXPECT_FALSE(form.HasMessageHandler(WM_ACTIVATEAPP));
  EXPECT_FALSE(form.HasMessageHandler(RegisterWindowMessageW(L"TaskbarButtonCreated")));
  form.Hide();
}

}  // namespace
