/*
 * Tests of TForm over real Win32 windows. Each test builds a form, often a subclass that overrides
 * hooks such as FormResize, FormCloseQuery or HandleMessage, drives it with Win32 calls or
 * messages, and checks styles, sizes, focus, cursors and the recorded error boxes. The shared
 * environment supplies the main form, so every form here is a secondary window owned by it, and
 * error boxes go into ShownBoxes instead of onto the screen. Derived forms call FinishCreation
 * once their own members exist; until then the form does not route messages or events to them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Button.h"
#include "Exception.h"
#include "Form.h"
#include "Label.h"
#include "Memo.h"
#include "TestForms.h"

namespace {

// Work area of the monitor nearest the window: the screen minus the task bar. The placement checks
// clamp against it.
RECT WorkArea(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Outer rectangle in screen coordinates. It equals the restored rectangle only while the form is
// shown normally, so the restore test takes it before minimizing.
RECT RestoredRectOf(const TForm& form) {
  RECT rect{};
  GetWindowRect(form.Handle(), &rect);
  return rect;
}

// Runs a fixed and a sizeable border through the same checks. Only Sizeable gets a thick frame and
// a maximize box; both keep the minimize box, the system menu and WS_CLIPCHILDREN, and a button on
// the form shares the form's font.
TEST(Form, IsCreatedWithItsClientSizeBorderAndFontOwnedByTheMainForm) {
  struct TCase {
    const char* Legend;
    TFormArgs Args;
    bool Sizeable;
  };
  const TCase cases[] = {
      {"fixed",
       {.Caption = L"Vantrel  Ver2.04",
        .ClientWidth = 648,
        .ClientHeight = 98,
        .BorderStyle = TBorderStyle::Single,
        .Charset = ANSI_CHARSET},
       false},
      {"sizeable",
       {.Caption = L"Report",
        .ClientWidth = 540,
        .ClientHeight = 287,
        .BorderStyle = TBorderStyle::Sizeable,
        .Charset = DEFAULT_CHARSET},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Legend);
    TForm form(c.Args);
    // The button is created before any FinishCreation call, yet the WM_GETFONT check below shows
    // it already has the form's font.
    TButton button(form, {.Left = 8, .Top = 8, .Width = 46, .Height = 20, .Caption = L"Close"});

    EXPECT_EQ(form.ClientWidth(), c.Args.ClientWidth);
    EXPECT_EQ(form.ClientHeight(), c.Args.ClientHeight);
    EXPECT_EQ(form.Text(), c.Args.Caption);
    EXPECT_FALSE(form.Visible());
    const auto style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, c.Sizeable);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.Sizeable) << "a fixed size has nothing to maximize";
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_CLIPCHILDREN) << "no flicker of the controls while resized";
    // Each test form is owned by the shared main form, while the main form has no owner of its
    // own.
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), Application.MainForm()->Handle());
    EXPECT_EQ(GetWindow(Application.MainForm()->Handle(), GW_OWNER), nullptr);
    // The class brush holds a system colour index plus one, the Win32 convention for a system
    // colour used as a class background.
    EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button.Handle(), WM_GETFONT, 0, 0)), form.Font());
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    // A negative height asks for a character height of 11 logical units rather than a cell height.
    // The face is Tahoma whatever the charset.
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfCharSet, c.Args.Charset);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
  }
}

// The minimum limits apply to the outer size: a MoveWindow to 100 by 50 ends at 250 by 120. A form
// whose maxima equal its own size keeps that size under both SetWindowPos and SW_MAXIMIZE.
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
  // Maximizing would normally fill the work area; the maxima hold the form at its old size.
  ShowWindow(fixed.Handle(), SW_MAXIMIZE);
  EXPECT_EQ(fixed.Width(), width);
  EXPECT_EQ(fixed.Height(), height);
}

// EXPECT_NEAR allows one pixel because halving an odd width or height rounds down on one side of
// the comparison.
TEST(Form, PlacesItselfInTheWorkAreaOrOverAnotherForm) {
  TForm form({.ClientWidth = 540, .ClientHeight = 287});
  const RECT work = WorkArea(form.Handle());
  form.CentreInWorkArea();
  EXPECT_NEAR(form.Left() + form.Width() / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR(form.Top() + form.Height() / 2, (work.top + work.bottom) / 2, 1);

  // small sits at 400,300, so centring over it moves the larger form away from the work-area
  // centre.
  TForm small({.ClientWidth = 200, .ClientHeight = 60});
  small.SetLeft(400);
  small.SetTop(300);
  form.CentreOver(small);
  EXPECT_NEAR(form.Left() + form.Width() / 2, small.Left() + small.Width() / 2, 1);
  EXPECT_NEAR(form.Top() + form.Height() / 2, small.Top() + small.Height() / 2, 1);

  // Over a form at a corner of the work area the larger form stays inside it
  // on all four sides.
  struct TCorner {
    const char* Legend;
    int Left;
    int Top;
  };
  // The third entry leaves only 20 by 10 pixels of small inside the work area, so the clamp must
  // also cope with an owner that is itself partly off screen.
  const TCorner corners[] = {
      {"top left", work.left, work.top},
      {"bottom right", work.right - small.Width(), work.bottom - small.Height()},
      {"beyond the bottom right", work.right - 20, work.bottom - 10},
  };
  for (const TCorner& corner : corners) {
    SCOPED_TRACE(corner.Legend);
    small.SetLeft(corner.Left);
    small.SetTop(corner.Top);
    form.CentreOver(small);
    EXPECT_GE(form.Left(), work.left);
    EXPECT_GE(form.Top(), work.top);
    EXPECT_LE(form.Left() + form.Width(), work.right);
    EXPECT_LE(form.Top() + form.Height(), work.bottom);
  }

  // Larger than the work area: the caption and the left edge stay reachable.
  TForm huge({.ClientWidth = work.right - work.left + 100, .ClientHeight = work.bottom - work.top + 100});
  // Clamping puts huge at the work area's left and top edges rather than at negative offsets
  // around small.
  huge.CentreOver(small);
  EXPECT_EQ(huge.Left(), work.left);
  EXPECT_EQ(huge.Top(), work.top);
}

// RestoredRect must give the normal-position rectangle even while the window is minimized or
// maximized. Each pass restores before the next command, and the final checks show that the
// position survived both.
TEST(Form, MinimizedOrMaximizedItKnowsWhereARestorePutsIt) {
  TForm form({.ClientWidth = 300, .ClientHeight = 100});
  form.SetLeft(123);
  form.SetTop(234);
  form.Show();
  const RECT before = RestoredRectOf(form);
  for (const int command : {SW_MINIMIZE, SW_MAXIMIZE}) {
    SCOPED_TRACE(command == SW_MINIMIZE ? "minimized" : "maximized");
    ShowWindow(form.Handle(), command);
    const RECT restored = form.RestoredRect();
    EXPECT_TRUE(EqualRect(&restored, &before))
        << restored.left << "," << restored.top << "," << restored.right << "," << restored.bottom
        << " for a window at " << form.Left() << "," << form.Top();
    ShowWindow(form.Handle(), SW_RESTORE);
  }
  EXPECT_EQ(form.Left(), 123);
  EXPECT_EQ(form.Top(), 234);
  form.Hide();
}

// A refused query keeps the form shown, whether the close comes from WM_CLOSE or Close().
// WM_QUERYENDSESSION returns the same answer, and only an allowed Close() hides the form.
TEST(Form, CloseQueryDecidesWhetherASecondaryFormIsHidden) {
  bool canClose = false;
  int queries = 0;
  struct TQueriedForm : TForm {
    // FinishCreation runs last in the constructor, after the references are bound, so no event
    // sees them unset.
    TQueriedForm(const bool& canClose, int& queries)
        : TForm({.ClientWidth = 200, .ClientHeight = 100}), FCanClose(canClose), FQueries(queries) {
      FinishCreation();
    }
    void FormCloseQuery(bool& allowed) override {
      ++FQueries;
      allowed = FCanClose;
    }
    const bool& FCanClose;
    int& FQueries;
  } form(canClose, queries);
  form.Show();

  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);  // as the close box does
  // The posted WM_CLOSE is handled only when the queue is pumped, and that is when the query runs.
  Application.ProcessMessages();
  EXPECT_EQ(queries, 1);
  EXPECT_TRUE(form.Visible());

  // The end of the session asks the same question and answers with it.
  EXPECT_EQ(SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
  EXPECT_EQ(queries, 2);

  canClose = true;
  EXPECT_EQ(SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_EQ(queries, 3);
  EXPECT_TRUE(form.Visible()) << "the session, not the form, ends";

  // Now allowed, Close() asks a fourth time and hides the window. The application keeps running
  // because this is not the main form.
  form.Close();
  EXPECT_EQ(queries, 4);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(IsWindow(form.Handle()));  // hidden, never destroyed
  EXPECT_FALSE(Application.Terminated());
}

// Counts its activations.
struct TActivatedForm : TForm {
  // Leaves FinishCreation to the test so that controls can be added first. clientWidth lets a test
  // widen the form to hold three buttons.
  explicit TActivatedForm(int& activations, int clientWidth = 200)
      : TForm({.ClientWidth = clientWidth, .ClientHeight = 100}), FActivations(activations) {}
  void FormActivate() override { ++FActivations; }
  int& FActivations;
};

// A WM_ACTIVATE sent to the still-hidden form raises no FormActivate. The event comes only when
// BringToFront shows and activates the form, and focus then goes to the control with TabOrder 0.
TEST(Form, AHiddenFormRaisesItsActivationOnlyOnceShown) {
  int activations = 0;
  TActivatedForm form(activations);
  TButton button(form, {.Width = 65, .Height = 25, .TabOrder = 0});
  form.FinishCreation();
  // As Windows activates the hidden owner of a box that closes.
  SendMessageW(form.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(activations, 0);
  form.BringToFront();
  Application.ProcessMessages();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(GetFocus(), button.Handle());
  form.Hide();
}

TEST(Form, NoHandlerRunsWhileAFormAndItsControlsAreDestroyed) {
  // Counts the handlers that run once the derived form has begun to go.
  struct TCountingForm : TForm {
    explicit TCountingForm(int& late) : TForm({.ClientWidth = 200, .ClientHeight = 100}), FLate(late) {
      FinishCreation();
    }
    // Set in the derived destructor body, which runs before the Button member and the TForm base
    // are destroyed. Any hook that runs from then on counts as late.
    ~TCountingForm() override { FDestroying = true; }
    bool HandleMessage(TMessage& message) override {
      Count();
      return TForm::HandleMessage(message);
    }
    void FormActivate() override { Count(); }
    void FormResize() override { Count(); }
    void FormCloseQuery(bool&) override { Count(); }
    void ControlClick(TControl&) override { Count(); }
    void Count() {
      if (FDestroying) ++FLate;
    }
    int& FLate;
    bool FDestroying = false;
    // Declared after the references, so it is destroyed after the destructor body but before the
    // TForm base.
    TButton Button{*this, {.Width = 65, .Height = 25, .TabOrder = 0}};
  };
  int late = 0;
  {
    TCountingForm form(late);
    form.BringToFront();
    Application.ProcessMessages();
    ASSERT_EQ(GetFocus(), form.Button.Handle()) << "active, its button focused: destroying it sends messages";
  }
  // Zero means no override ran once destruction had begun, even though removing a focused button
  // sends messages.
  EXPECT_EQ(late, 0);
}

// Controls are created out of tab order, with a label among them. The checks show that focus
// follows TabOrder and skips the label: first, second, third, then back to first.
TEST(Form, ActivationFocusesTheControlsInTabOrder) {
  int activations = 0;
  TActivatedForm form(activations, 300);
  TButton third(form, {.Left = 200, .Width = 60, .Height = 25, .Caption = L"third", .TabOrder = 2});
  TButton first(form, {.Left = 0, .Width = 60, .Height = 25, .Caption = L"first", .TabOrder = 0});
  TLabel label(form, {.Left = 0, .Top = 50, .Width = 60, .Height = 13, .Caption = L"label"});
  TButton second(form, {.Left = 100, .Width = 60, .Height = 25, .Caption = L"second", .TabOrder = 1});
  form.FinishCreation();

  form.BringToFront();
  Application.ProcessMessages();
  EXPECT_GE(activations, 1);
  EXPECT_EQ(GetFocus(), first.Handle());

  const HWND expected[] = {second.Handle(), third.Handle(), first.Handle()};
  for (HWND next : expected) {
    // The Tab goes to the focused control, as a key press would, and pumping the queue lets the
    // form move the focus.
    PostKeyDown(GetFocus(), VK_TAB);
    Application.ProcessMessages();
    EXPECT_EQ(GetFocus(), next);
  }

  // Coming back to the form returns to the control that had the focus.
  PostKeyDown(GetFocus(), VK_TAB);
  Application.ProcessMessages();
  // Activating the main form deactivates this one while second has the focus. Coming back must
  // raise exactly one activation and restore that focus rather than reset it to first.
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

// FormResize lays out the memo and the button from the client size. The first checks show it
// already ran at FinishCreation, since the memo was created 526 wide. With a 540 by 287 client and
// a memo left of 8: height 287-40=247, width 540-16=524, button top 8+247+5=260, left
// 540-46-8=486. Growing the outer size by 100 and 20 grows the client by the same amounts, giving
// 624, 267, 586 and 280.
TEST(Form, ResizeEventFollowsEverySizeAndTheFirstLayout) {
  struct TLaidOutForm : TForm {
    TLaidOutForm() : TForm({.ClientWidth = 540, .ClientHeight = 287}) { FinishCreation(); }
    void FormResize() override {
      Memo.SetHeight(ClientHeight() - 40);
      Memo.SetWidth(ClientWidth() - 2 * Memo.Left());
      Button.SetTop(Memo.Top() + Memo.Height() + 5);
      Button.SetLeft(ClientWidth() - Button.Width() - Memo.Left());
    }
    TMemo Memo{*this, {.Left = 8, .Top = 8, .Width = 526, .Height = 241}};
    TButton Button{*this, {.Left = 486, .Top = 255, .Width = 46, .Height = 20}};
  } form;
  const TMemo& memo = form.Memo;
  const TButton& button = form.Button;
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

TEST(Form, ADerivedFormsHandlingComesFirstOnceCreatedAndLeavesTheRestToTheForm) {
  // Handles WM_DROPFILES itself; passes WM_SIZE and WM_CLOSE on to the form,
  // then notes them.
  struct TDerivedForm : TForm {
    TDerivedForm() : TForm({.ClientWidth = 200, .ClientHeight = 100}) {}
    bool HandleMessage(TMessage& message) override {
      switch (message.Msg) {
      case WM_DROPFILES:
        Seen = message.WParam;
        message.Result = 7;
        return true;
      case WM_SIZE:
      case WM_CLOSE: {
        const bool handled = TForm::HandleMessage(message);
        Calls.push_back(message.Msg == WM_SIZE ? "size handler" : "close handler");
        return handled;
      }
      }
      return TForm::HandleMessage(message);
    }
    void FormResize() override { Calls.push_back("resize event"); }
    void FormCloseQuery(bool&) override { Calls.push_back("close query"); }
    WPARAM Seen = 0;
    std::vector<std::string> Calls;
  } form;
  // Before FinishCreation the derived form's members may not exist yet.
  EXPECT_EQ(SendMessageW(form.Handle(), WM_DROPFILES, 1234, 0), 0);
  EXPECT_EQ(form.Seen, 0u);
  form.FinishCreation();
  // After FinishCreation the override answers first, and its Result of 7 is what SendMessageW
  // returns.
  EXPECT_EQ(SendMessageW(form.Handle(), WM_DROPFILES, 1234, 0), 7);
  EXPECT_EQ(form.Seen, 1234u);

  // Passed on, the messages the form handles itself keep the layout and the
  // close query working.
  std::vector<std::string>& calls = form.Calls;
  form.Show();
  calls.clear();
  form.SetWidth(form.Width() + 10);
  form.Close();
  // Each note is pushed after TForm::HandleMessage returns, so the event raised inside the base
  // call comes first: resize event before size handler, close query before close handler.
  EXPECT_EQ(calls, (std::vector<std::string>{"resize event", "size handler", "close query", "close handler"}));
  EXPECT_FALSE(form.Visible());
}

TEST(Form, AcceptingDroppedFilesSetsTheShellsDropStyleButCannotShowTheElevationFilter) {
  TForm form({.ClientWidth = 200, .ClientHeight = 100});
  EXPECT_FALSE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  form.AcceptDroppedFiles();
  EXPECT_TRUE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// mouseOver sends the WM_SETCURSOR that a mouse move over the client area would send, then reads
// the thread's current cursor. While busy, the wait cursor replaces both the label's hand and the
// default arrow. RestoreCursor puts the arrow back at once, and each window's own cursor returns
// on the next WM_SETCURSOR.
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

// Every failure ends in one recorded box: from FormCreate, from a click event or from the form's
// own message handler. The box has the application title as caption, an error icon and an OK
// button. Its text goes through ErrorBoxText, so a final period is added unless the message ends
// in a character below it, such as a blank. The form keeps working afterwards.
TEST(Form, ExceptionsFromEventsReachTheErrorBoxAndTheProgramGoesOn) {
  struct TCase {
    const char* Legend;
    void (*Throw)();
    const wchar_t* Expected;
  };
  const TCase cases[] = {
      {"own exception", [] { throw Exception(L"Cannot create : C:\\logs"); }, L"Cannot create : C:\\logs."},
      {"ends with a blank", [] { throw Exception(L"Cannot Copy : "); }, L"Cannot Copy : "},
      {"standard exception in UTF-8",
       [] {
         throw std::runtime_error(
             "Gr\xC3\xB6\xC3\x9F"
             "e");
       },
       L"Größe."},
  };
  // Its events and a message of its own fail.
  struct TFailingForm : TForm {
    TFailingForm() : TForm({.ClientWidth = 200, .ClientHeight = 100}) {}
    void FormCreate() override { throw Exception(L"Cannot create : C:\\ini"); }
    void FormResize() override { Resized = true; }
    void ControlClick(TControl&) override { Click(); }
    bool HandleMessage(TMessage& message) override {
      if (message.Msg == WM_DROPFILES) throw Exception(L"Cannot Copy : a.ini");
      return TForm::HandleMessage(message);
    }
    bool Resized = false;
    std::function<void()> Click;
  } form;
  TButton button(form, {.Width = 65, .Height = 25});

  // A failing create event still leaves the form laid out.
  ShownBoxes().clear();
  // FormCreate throws here. The box is still shown and the layout still runs, as Resized shows.
  form.FinishCreation();
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].Text, L"Cannot create : C:\\ini.");
  EXPECT_TRUE(form.Resized);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.Legend);
    ShownBoxes().clear();
    form.Click = c.Throw;
    // BM_CLICK makes the button raise ControlClick, which calls whichever thrower the case
    // installed.
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].Text, c.Expected);
    EXPECT_EQ(ShownBoxes()[0].Caption, L"Vantrel");
    EXPECT_EQ(ShownBoxes()[0].Type, static_cast<UINT>(MB_ICONERROR | MB_OK));
  }

  int clicks = 0;
  // A click after the failures still reaches the event.
  form.Click = [&] { ++clicks; };
  SendMessageW(button.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);

  ShownBoxes().clear();
  // The throw from HandleMessage itself is caught and reported just like a throw from an event.
  SendMessageW(form.Handle(), WM_DROPFILES, 0, 0);
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].Text, L"Cannot Copy : a.ini.");
}

}  // namespace
