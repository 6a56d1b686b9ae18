/*
 * Checks the start-up and shut-down behaviour of Application with real Windows forms. Thread
 * timers run inside the message loop. One polls for the modal error box, records it and dismisses
 * it. The other ends a hung Run. The second test closes the main form from a click handler that
 * yields, and records what holds during that yield.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Application.h"
#include "Button.h"
#include "Exception.h"
#include "Form.h"
#include "LabeledEdit.h"
#include "TestForms.h"

namespace {

// Set only by the ten-second safety timer, so a true value means Run never ended by itself.
bool TimedOut = false;

// A global, because the timer callback is a lambda without captures, converted to a TIMERPROC.
struct TSeenBox {
  bool Seen = false;
  HWND Owner = nullptr;
  std::wstring Title;
} SeenBox;

// "#32770" is the system's dialog box class. The last visible one found is kept, and returning
// TRUE lets the enumeration go on.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

// Start-up as the program runs it: the main form's create event fails while
// the form is still hidden, and the real error box is shown.
TEST(Application, AnErrorBoxAtStartUpIsOwnedByNoHiddenFormWhichIsActivatedOnlyOnceShown) {
  Application.SetTitle(L"Vantrel");
  struct TMainForm : TForm {
    TMainForm() : TForm({.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single}) {}
    void FormCreate() override { throw Exception(L"Cannot create : C:\\settings"); }
    void FormActivate() override { ++Activations; }
    int Activations = 0;
  } main;
  TButton exit(main, {.Left = 557, .Top = 45, .Width = 65, .Height = 25, .TabOrder = 0});
  ASSERT_EQ(Application.MainForm(), &main);
  const int& activations = main.Activations;
  // The box is modal, so this 20 ms timer polls from its message loop. It stops once the box is
  // found and closes the box with IDOK so that FinishCreation can return.
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return;
    KillTimer(nullptr, timer);
    SeenBox.Seen = true;
    SeenBox.Owner = GetWindow(box, GW_OWNER);
    wchar_t title[32] = {};
    GetWindowTextW(box, title, 32);
    SeenBox.Title = title;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  main.FinishCreation();
  Application.ProcessMessages();

  ASSERT_TRUE(SeenBox.Seen);
  EXPECT_EQ(SeenBox.Owner, nullptr) << "a hidden owner would be activated when the box closes";
  EXPECT_EQ(SeenBox.Title, L"Vantrel");
  EXPECT_EQ(activations, 0) << "nothing runs before the start-up shows the form";
  // Activation is expected only now, once, with focus on the form's only control.
  main.Show();
  Application.ProcessMessages();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(GetFocus(), exit.Handle());
}

// The main form closes while its handler still runs (a batch that yields):
// the form stays until the handler returns, then Run ends.
TEST(Application, ClosingTheMainFormEndsRunOnceTheRunningHandlerReturns) {
  RecordErrorBoxes();
  struct TMainForm : TForm {
    TMainForm() : TForm({.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single}) {}
    void FormCloseQuery(bool&) override { ++CloseQueries; }
    void ApplicationShortCut(const MSG& message, bool&) override { ShortCuts.push_back(message.wParam); }
    void ControlClick(TControl&) override { Click(); }
    int CloseQueries = 0;
    std::vector<WPARAM> ShortCuts;
    std::function<void()> Click;
  } main;
  TForm report({.ClientWidth = 540, .ClientHeight = 287});
  TLabeledEdit edit(main, {.Left = 72, .Top = 15, .Width = 550, .Height = 21, .TabOrder = 0});
  TButton exit(main, {.Left = 557, .Top = 45, .Width = 65, .Height = 25, .TabOrder = 1});
  ASSERT_EQ(Application.MainForm(), &main);

  const std::vector<WPARAM>& shortCuts = main.ShortCuts;
  const int& closeQueries = main.CloseQueries;
  main.FinishCreation();
  bool visibleDuringYield = false;
  bool terminatedDuringYield = false;
  bool escapeDuringYield = false;
  // Closes the form, then yields with an Escape queued. What is recorded shows the form is still
  // there, Run is marked terminated, and the second shortcut arrived.
  main.Click = [&] {
    main.Close();
    PostKeyDown(edit.Handle(), VK_ESCAPE);
    Application.ProcessMessages();
    visibleDuringYield = main.Visible() && IsWindow(main.Handle());
    terminatedDuringYield = Application.Terminated();
    escapeDuringYield = shortCuts.size() == 2;
  };

  // This first Escape reaches the shortcut handler before the click, which makes shortCuts hold
  // two entries by the end.
  PostKeyDown(edit.Handle(), VK_ESCAPE);
  PostMessageW(exit.Handle(), BM_CLICK, 0, 0);
  // WM_QUIT after ten seconds makes Run return even if closing never ends it.
  SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
    TimedOut = true;
    PostQuitMessage(0);
  });
  Application.Run();

  EXPECT_FALSE(TimedOut);
  EXPECT_EQ(closeQueries, 1);
  EXPECT_TRUE(visibleDuringYield);
  EXPECT_TRUE(terminatedDuringYield);
  EXPECT_TRUE(escapeDuringYield);
  EXPECT_EQ(shortCuts, (std::vector<WPARAM>{VK_ESCAPE, VK_ESCAPE}));
  EXPECT_FALSE(report.Visible());
  EXPECT_TRUE(ShownBoxes().empty());
}

}  // namespace
