#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Button.h"
#include "Exception.h"
#include "Form.h"
#include "Label.h"
#include "Memo.h"
#include "TestForms.h"

namespace {

RECT WorkArea(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

TEST(Form, IsCreatedWithItsClientSizeBorderAndFontOwnedByTheMainForm) {
  struct TCase {
    const char* Legend;
    TFormArgs Args;
    bool Sizeable;
  };
  const TCase cases[] = {
      {"fixed", {.Caption = L"Vantrel  Ver2.04", .ClientWidth = 648, .ClientHeight = 98,
                 .BorderStyle = TBorderStyle::Single, .Charset = ANSI_CHARSET}, false},
      {"sizeable", {.Caption = L"Report", .ClientWidth = 540, .ClientHeight = 287,
                    .BorderStyle = TBorderStyle::Sizeable, .Charset = DEFAULT_CHARSET}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Legend);
    TForm form(c.Args);
    TButton button(form, {.Left = 8, .Top = 8, .Width = 46, .Height = 20, .Caption = L"Close"});

    EXPECT_EQ(form.ClientWidth(), c.Args.ClientWidth);
    EXPECT_EQ(form.ClientHeight(), c.Args.ClientHeight);
    EXPECT_EQ(form.Text(), c.Args.Caption);
    EXPECT_FALSE(form.Visible());
    const auto style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, c.Sizeable);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), Application.MainForm()->Handle());
    EXPECT_EQ(GetWindow(Application.MainForm()->Handle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button.Handle(), WM_GETFONT, 0, 0)), form.Font());
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfCharSet, c.Args.Charset);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
  }
}

TEST(Form, ConstraintsLimitTheOuterSize) {
  TForm sizeable({.ClientWidth = 540, .ClientHeight = 287});
  sizeable.SetConstraints({.MinWidth = 250, .MinHeight = 120});
  MoveWindow(sizeable.Handle(), 10, 10, 100, 50, FALSE);
  EXPECT_EQ(sizeable.Width(), 250);
  EXPECT_EQ(sizeable.Height(), 120);
  sizeable.SetWidth(900);  // no maximum set
  EXPECT_EQ(sizeable.Width(), 900);

  TForm fixed({.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single});
  const int width = fixed.Width();
  const int height = fixed.Height();
  fixed.SetConstraints({.MaxWidth = width, .MaxHeight = height});
  SetWindowPos(fixed.Handle(), nullptr, 0, 0, width + 100, height + 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(fixed.Width(), width);
  EXPECT_EQ(fixed.Height(), height);
  ShowWindow(fixed.Handle(), SW_MAXIMIZE);
  EXPECT_EQ(fixed.Width(), width);
  EXPECT_EQ(fixed.Height(), height);
}

TEST(Form, PlacesItselfInTheWorkAreaOrOverAnotherForm) {
  TForm form({.ClientWidth = 540, .ClientHeight = 287});
  const RECT work = WorkArea(form.Handle());
  form.CentreInWorkArea();
  EXPECT_NEAR(form.Left() + form.Width() / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR(form.Top() + form.Height() / 2, (work.top + work.bottom) / 2, 1);

  TForm small({.ClientWidth = 200, .ClientHeight = 60});
  small.SetLeft(400);
  small.SetTop(300);
  form.CentreOver(small);
  EXPECT_NEAR(form.Left() + form.Width() / 2, small.Left() + small.Width() / 2, 1);
  EXPECT_NEAR(form.Top() + form.Height() / 2, small.Top() + small.Height() / 2, 1);

  // Over a form at the work area's corner the larger form starts at the corner.
  small.SetLeft(work.left);
  small.SetTop(work.top);
  form.CentreOver(small);
  EXPECT_EQ(form.Left(), work.left);
  EXPECT_EQ(form.Top(), work.top);
}

TEST(Form, CloseQueryDecidesWhetherASecondaryFormIsHidden) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  bool canClose = false;
  int queries = 0;
  form.OnCloseQuery = [&](bool& allowed) {
    ++queries;
    allowed = canClose;
  };
  form.Show();

  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);  // as the close box does
  Application.ProcessMessages();
  EXPECT_EQ(queries, 1);
  EXPECT_TRUE(form.Visible());

  canClose = true;
  form.Close();
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(IsWindow(form.Handle()));  // hidden, never destroyed
  EXPECT_FALSE(Application.Terminated());
}

TEST(Form, ActivationFocusesTheControlsInTabOrder) {
  TForm form({.ClientWidth = 300, .ClientHeight = 100});
  TButton third(form, {.Left = 200, .Width = 60, .Height = 25, .Caption = L"third", .TabOrder = 2});
  TButton first(form, {.Left = 0, .Width = 60, .Height = 25, .Caption = L"first", .TabOrder = 0});
  TLabel label(form, {.Left = 0, .Top = 50, .Width = 60, .Height = 13, .Caption = L"label"});
  TButton second(form, {.Left = 100, .Width = 60, .Height = 25, .Caption = L"second", .TabOrder = 1});
  int activations = 0;
  form.OnActivate = [&] { ++activations; };

  form.BringToFront();
  Application.ProcessMessages();
  EXPECT_GE(activations, 1);
  EXPECT_EQ(GetFocus(), first.Handle());

  const HWND expected[] = {second.Handle(), third.Handle(), first.Handle()};
  for (HWND next : expected) {
    PostKeyDown(GetFocus(), VK_TAB);
    Application.ProcessMessages();
    EXPECT_EQ(GetFocus(), next);
  }

  // Coming back to the form returns to the control that had the focus.
  PostKeyDown(GetFocus(), VK_TAB);
  Application.ProcessMessages();
  Application.MainForm()->BringToFront();
  Application.ProcessMessages();
  const int before = activations;
  form.BringToFront();
  Application.ProcessMessages();
  EXPECT_EQ(activations, before + 1);
  EXPECT_EQ(GetFocus(), second.Handle());
  form.Hide();
  Application.MainForm()->Hide();
}

TEST(Form, ResizeEventFollowsEverySizeAndTheFirstLayout) {
  TForm form({.ClientWidth = 540, .ClientHeight = 287});
  TMemo memo(form, {.Left = 8, .Top = 8, .Width = 526, .Height = 241});
  TButton button(form, {.Left = 486, .Top = 255, .Width = 46, .Height = 20});
  form.OnResize = [&] {
    memo.SetHeight(form.ClientHeight() - 40);
    memo.SetWidth(form.ClientWidth() - 2 * memo.Left());
    button.SetTop(memo.Top() + memo.Height() + 5);
    button.SetLeft(form.ClientWidth() - button.Width() - memo.Left());
  };
  form.FinishCreation();
  EXPECT_EQ(memo.Width(), 524);
  EXPECT_EQ(memo.Height(), 247);
  EXPECT_EQ(button.Left(), 486);
  EXPECT_EQ(button.Top(), 260);

  form.SetWidth(form.Width() + 100);
  form.SetHeight(form.Height() + 20);
  EXPECT_EQ(memo.Width(), 624);
  EXPECT_EQ(memo.Height(), 267);
  EXPECT_EQ(button.Left(), 586);
  EXPECT_EQ(button.Top(), 280);
}

TEST(Form, MessageHandlerTakesOverItsMessage) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  WPARAM seen = 0;
  form.SetMessageHandler(WM_DROPFILES, [&](TMessage& message) {
    seen = message.WParam;
    message.Result = 7;
  });
  EXPECT_EQ(SendMessageW(form.Handle(), WM_DROPFILES, 1234, 0), 7);
  EXPECT_EQ(seen, 1234u);
}

TEST(Form, BusyCursorWinsOverEveryWindowUntilRestored) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  TLabel link(form, {.Width = 33, .Height = 13, .Caption = L"Report", .Cursor = IDC_HAND});
  TButton button(form, {.Top = 40, .Width = 65, .Height = 25});
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const auto mouseOver = [](HWND hwnd) {
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };

  EXPECT_EQ(mouseOver(link.Handle()), hand);
  Application.SetBusyCursor();
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(mouseOver(link.Handle()), wait);
  EXPECT_EQ(mouseOver(button.Handle()), wait);
  EXPECT_EQ(mouseOver(form.Handle()), wait);
  Application.RestoreCursor();
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(mouseOver(link.Handle()), hand);
  EXPECT_EQ(mouseOver(button.Handle()), arrow);
}

TEST(Form, ExceptionsFromEventsReachTheErrorBoxAndTheProgramGoesOn) {
  struct TCase {
    const char* Legend;
    void (*Throw)();
    const wchar_t* Expected;
  };
  const TCase cases[] = {
      {"own exception", [] { throw Exception(L"Cannot create : C:\\logs"); }, L"Cannot create : C:\\logs."},
      {"ends with a blank", [] { throw Exception(L"Cannot Copy : "); }, L"Cannot Copy : "},
      {"standard exception in UTF-8", [] { throw std::runtime_error("Gr\xC3\xB6\xC3\x9F" "e"); }, L"Größe."},
  };
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  TButton button(form, {.Width = 65, .Height = 25});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Legend);
    ShownBoxes().clear();
    button.OnClick = c.Throw;
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].Text, c.Expected);
    EXPECT_EQ(ShownBoxes()[0].Caption, L"Vantrel");
    EXPECT_EQ(ShownBoxes()[0].Type, static_cast<UINT>(MB_ICONERROR | MB_OK));
  }

  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  SendMessageW(button.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);

  // A failing create event still leaves the form laid out.
  ShownBoxes().clear();
  bool resized = false;
  form.OnCreate = [] { throw Exception(L"Cannot create : C:\\ini"); };
  form.OnResize = [&] { resized = true; };
  form.FinishCreation();
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].Text, L"Cannot create : C:\\ini.");
  EXPECT_TRUE(resized);

  ShownBoxes().clear();
  form.SetMessageHandler(WM_DROPFILES, [](TMessage&) { throw Exception(L"Cannot Copy : a.ini"); });
  SendMessageW(form.Handle(), WM_DROPFILES, 0, 0);
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].Text, L"Cannot Copy : a.ini.");
}

}  // namespace
