#include <gtest/gtest.h>

#include <vector>

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "LabeledEdit.h"
#include "TestForms.h"

namespace {

bool TimedOut = false;

// The main form closes while its handler still runs (a batch that yields):
// the form stays until the handler returns, then Run ends.
TEST(Application, ClosingTheMainFormEndsRunOnceTheRunningHandlerReturns) {
  RecordErrorBoxes();
  TForm main({.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single});
  TForm report({.ClientWidth = 540, .ClientHeight = 287});
  TLabeledEdit edit(main, {.Left = 72, .Top = 15, .Width = 550, .Height = 21, .TabOrder = 0});
  TButton exit(main, {.Left = 557, .Top = 45, .Width = 65, .Height = 25, .TabOrder = 1});
  ASSERT_EQ(Application.MainForm(), &main);

  std::vector<WPARAM> shortCuts;
  Application.OnShortCut = [&](const MSG& message, bool&) { shortCuts.push_back(message.wParam); };
  int closeQueries = 0;
  main.OnCloseQuery = [&](bool&) { ++closeQueries; };
  bool visibleDuringYield = false;
  bool terminatedDuringYield = false;
  bool escapeDuringYield = false;
  exit.OnClick = [&] {
    main.Close();
    PostKeyDown(edit.Handle(), VK_ESCAPE);
    Application.ProcessMessages();
    visibleDuringYield = main.Visible() && IsWindow(main.Handle());
    terminatedDuringYield = Application.Terminated();
    escapeDuringYield = shortCuts.size() == 2;
  };

  PostKeyDown(edit.Handle(), VK_ESCAPE);
  PostMessageW(exit.Handle(), BM_CLICK, 0, 0);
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
