/*
 * Tests the control wrappers on a form laid out like the main window: a status bar, a labeled
 * edit, a Convert button and a Report link. Each test sends or posts raw window messages and then
 * pumps Application.ProcessMessages where the loop matters. It checks events routed to the form's
 * OnControlClick, OnControlKeyPress and OnApplicationShortCut callbacks, along with focus and
 * layout.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "LabeledEdit.h"
#include "Memo.h"
#include "StatusBar.h"
#include "TestForms.h"

namespace {

// GetWindowRect gives screen coordinates. Mapping two points converts both corners of the RECT
// into the parent's client coordinates.
RECT BoundsIn(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// A form as the main window lays it out.
class ControlsTest : public testing::Test {
protected:
  // Members are built in declaration order, so Form exists before the controls that take it as
  // parent.
  TEventForm Form{
      {.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single, .Charset = ANSI_CHARSET}};
  TStatusBar StatusBar{Form, {.Height = 19}};
  TLabeledEdit Edit{Form, {.Left = 72, .Top = 15, .Width = 550, .Height = 21, .Caption = L"File name", .TabOrder = 0}};
  TButton Button{Form, {.Left = 480, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Convert", .TabOrder = 1}};
  TLabel Link{Form, {.Left = 416, .Top = 57, .Width = 33, .Height = 13, .Caption = L"Report", .Cursor = IDC_HAND}};
};

TEST_F(ControlsTest, LabeledEditPassesEachCharacterThroughKeyPress) {
  std::vector<wchar_t> keys;
  Form.OnControlKeyPress = [&](TControl& sender, wchar_t& key) {
    EXPECT_EQ(&sender, &Edit);
    keys.push_back(key);
    // Setting the key to 0 swallows Enter, which is why the text stays "a.nmea" below.
    if (key == L'\r') key = 0;
  };
  Edit.SetText(L"a.nmea");
  // Puts the caret after the six characters of "a.nmea", so typed characters append.
  SendMessageW(Edit.Handle(), EM_SETSEL, 6, 6);

  // Enter as the keyboard gives it: a key-down that the loop turns into WM_CHAR 13.
  PostKeyDown(Edit.Handle(), VK_RETURN);
  Application.ProcessMessages();
  EXPECT_EQ(keys, std::vector<wchar_t>{L'\r'});
  EXPECT_EQ(Edit.Text(), L"a.nmea");

  // Characters sent directly skip the loop, yet still pass through KeyPress.
  SendMessageW(Edit.Handle(), WM_CHAR, L';', 0);
  SendMessageW(Edit.Handle(), WM_CHAR, L'b', 0);
  EXPECT_EQ(Edit.Text(), L"a.nmea;b");
  EXPECT_EQ(keys, (std::vector<wchar_t>{L'\r', L';', L'b'}));
}

TEST_F(ControlsTest, TheEditBoxTakesTextOfAnyLength) {
  // 32767 is the default limit of an edit box, so the limit must have been raised.
  EXPECT_GT(SendMessageW(Edit.Handle(), EM_GETLIMITTEXT, 0, 0), 32767);
  // A long list from a drop or Browse, then typing goes on at its end.
  const std::wstring list(40000, L'a');
  Edit.SetText(list);
  SendMessageW(Edit.Handle(), EM_SETSEL, list.size(), list.size());
  SendMessageW(Edit.Handle(), WM_CHAR, L';', 0);
  EXPECT_EQ(Edit.Text(), list + L";");
}

TEST_F(ControlsTest, KeysWorkAsInADialog) {
  TButton exit{Form, {.Left = 557, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Exit", .TabOrder = 2}};
  TButton browse{Form, {.Left = 72, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Browse", .TabOrder = 1}};
  std::vector<std::string> clicks;
  Form.OnControlClick = [&](TControl& sender) {
    clicks.push_back(&sender == &browse ? "Browse" : &sender == &Button ? "Convert" : &sender == &exit ? "Exit" : "?");
  };
  std::vector<wchar_t> typed;
  Form.OnControlKeyPress = [&](TControl&, wchar_t& key) { typed.push_back(key); };
  Form.BringToFront();
  Application.ProcessMessages();
  const auto press = [](UINT key) {
    PostKeyDown(GetFocus(), key);
    // The key-up lParam 0xC0000001 is a repeat count of 1 with the previous-state and transition
    // bits set. The scan code goes in bits 16 to 23.
    PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16));
    Application.ProcessMessages();
  };

  // Tab order: the box, Browse, Convert, Exit.
  ASSERT_EQ(GetFocus(), Edit.Handle());
  press(VK_TAB);
  ASSERT_EQ(GetFocus(), browse.Handle());
  press(VK_RETURN);
  press(VK_SPACE);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Browse", "Browse"})) << "Enter and Space click the focused button";

  // The arrows move between the buttons only, round at the ends.
  const struct {
    UINT Key;
    HWND Expected;
  } moves[] = {{VK_RIGHT, Button.Handle()}, {VK_DOWN, exit.Handle()}, {VK_RIGHT, browse.Handle()},
               {VK_LEFT, exit.Handle()},    {VK_UP, Button.Handle()}, {VK_LEFT, browse.Handle()}};
  for (const auto& move : moves) {
    press(move.Key);
    EXPECT_EQ(GetFocus(), move.Expected) << "key " << move.Key;
  }

  // In the box Enter stays its own key and the arrows move the caret.
  clicks.clear();
  SetFocus(Edit.Handle());
  Edit.SetText(L"ab");
  SendMessageW(Edit.Handle(), EM_SETSEL, 2, 2);
  // Left moves the caret from 2 to 1. Enter then reaches KeyPress as '\r' and clicks nothing.
  press(VK_LEFT);
  press(VK_RETURN);
  EXPECT_EQ(GetFocus(), Edit.Handle());
  DWORD caret = 0;
  SendMessageW(Edit.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  EXPECT_EQ(caret, 1u);
  EXPECT_EQ(typed, std::vector<wchar_t>{L'\r'});
  EXPECT_TRUE(clicks.empty());
  Form.Hide();
}

TEST_F(ControlsTest, LabelStandsImmediatelyLeftOfTheEditBox) {
  HWND label = FindWindowExW(Form.Handle(), nullptr, L"STATIC", L"File name");
  ASSERT_NE(label, nullptr);
  const RECT bounds = BoundsIn(Form.Handle(), label);
  // The label's right edge is 3 pixels left of the edit's Left of 72. It is centred on the
  // 21-pixel edit: top = 15 + (21 - 13) / 2 = 19.
  EXPECT_EQ(bounds.right, 72 - 3);
  EXPECT_EQ(bounds.right - bounds.left, 45);
  EXPECT_EQ(bounds.bottom - bounds.top, 13);
  EXPECT_EQ(bounds.top, 15 + (21 - 13) / 2);
  EXPECT_EQ(Edit.Text(), L"");
}

TEST_F(ControlsTest, ShortCutSeesKeysOfAnyFormBeforeTheFocusedControl) {
  TForm report({.ClientWidth = 540, .ClientHeight = 287});
  TMemo memo(report, {.Left = 8, .Top = 8, .Width = 524, .Height = 247});
  report.Show();

  std::vector<std::string> seen;
  bool swallow = false;
  // The main form's handler sees keys meant for the report form's memo too.
  SharedMainForm().OnApplicationShortCut = [&](const MSG& message, bool& handled) {
    seen.push_back("shortcut " + std::to_string(message.wParam));
    handled = swallow;
  };
  // Records each key-down that actually reaches a control. data points at seen.
  const auto watch = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) -> LRESULT {
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)
      reinterpret_cast<std::vector<std::string>*>(data)->push_back("control " + std::to_string(wParam));
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  };
  SetWindowSubclass(Edit.Handle(), watch, 1, reinterpret_cast<DWORD_PTR>(&seen));
  SetWindowSubclass(memo.Handle(), watch, 1, reinterpret_cast<DWORD_PTR>(&seen));

  PostKeyDown(Edit.Handle(), VK_ESCAPE);
  PostKeyDown(memo.Handle(), VK_ESCAPE);
  PostKeyDown(Edit.Handle(), VK_F4, WM_SYSKEYDOWN);
  Application.ProcessMessages();
  // For each key the shortcut comes before the control: 27 is Escape and 115 is F4, sent as a
  // system key.
  EXPECT_EQ(seen, (std::vector<std::string>{"shortcut 27", "control 27", "shortcut 27", "control 27", "shortcut 115",
                                            "control 115"}));
  EXPECT_TRUE(report.Visible());  // Esc in the memo does not close its form

  seen.clear();
  // A handled shortcut keeps the key from the control.
  swallow = true;
  PostKeyDown(Edit.Handle(), VK_ESCAPE);
  Application.ProcessMessages();
  EXPECT_EQ(seen, std::vector<std::string>{"shortcut 27"});

  // The main form is shared across tests, so its handler is cleared.
  SharedMainForm().OnApplicationShortCut = nullptr;
  RemoveWindowSubclass(Edit.Handle(), watch, 1);
}

TEST_F(ControlsTest, ButtonAndLabelRaiseTheirClickEvents) {
  int buttonClicks = 0;
  int labelClicks = 0;
  Form.OnControlClick = [&](TControl& sender) {
    if (&sender == &Button) ++buttonClicks;
    if (&sender == &Link) ++labelClicks;
  };

  SendMessageW(Button.Handle(), BM_CLICK, 0, 0);
  // A label click needs both the button down and the button up.
  SendMessageW(Link.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(Link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(labelClicks, 1);
}

TEST_F(ControlsTest, StatusBarSpansTheBottomAndKeepsItsText) {
  const auto expectAlongTheBottom = [&] {
    const RECT bounds = BoundsIn(Form.Handle(), StatusBar.Handle());
    EXPECT_EQ(bounds.left, 0);
    // With a height of 19, the top is ClientHeight - 19, which is 79 for this form's 98.
    EXPECT_EQ(bounds.top, Form.ClientHeight() - 19);
    EXPECT_EQ(bounds.right, Form.ClientWidth());
    EXPECT_EQ(bounds.bottom, Form.ClientHeight());
  };
  expectAlongTheBottom();
  EXPECT_EQ(StatusBar.Top(), 79);
  EXPECT_EQ(SendMessageW(StatusBar.Handle(), SB_GETPARTS, 0, 0), 1);
  EXPECT_FALSE(GetWindowLongPtrW(StatusBar.Handle(), GWL_STYLE) & SBARS_SIZEGRIP);

  StatusBar.SetText(L" a.nmea  Reading (12.5%)");
  EXPECT_EQ(StatusBar.Text(), L" a.nmea  Reading (12.5%)");
  wchar_t shown[64] = {};
  SendMessageW(StatusBar.Handle(), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, L" a.nmea  Reading (12.5%)");

  // After a resize the bar must still span the new bottom edge.
  Form.SetWidth(Form.Width() + 40);
  Form.SetHeight(Form.Height() + 30);
  expectAlongTheBottom();
}

TEST(Memo, AppendLineAddsLinesAndKeepsEmptyLinesOfAFinalBreak) {
  TForm form({.ClientWidth = 540, .ClientHeight = 287});
  TMemo memo(form, {.Left = 8, .Top = 8, .Width = 524, .Height = 247});

  memo.AppendLine(L"File open: C:\\logs\\a.nmea");
  // A trailing CRLF adds an empty line, and an inner break splits into two lines.
  memo.AppendLine(L"Completed: C:\\logs\\a_T.nmea   3 lines\r\n");
  memo.AppendLine(L"* first\r\nsecond");
  EXPECT_EQ(memo.Lines(),
            (std::vector<std::wstring>{L"File open: C:\\logs\\a.nmea", L"Completed: C:\\logs\\a_T.nmea   3 lines", L"",
                                       L"* first", L"second"}));

  memo.Clear();
  EXPECT_TRUE(memo.Lines().empty());

  // The user may edit the lines, also away the final break.
  SetWindowTextW(memo.Handle(), L"typed");
  memo.AppendLine(L"next");
  EXPECT_EQ(memo.Lines(), (std::vector<std::wstring>{L"typed", L"next"}));

  memo.Clear();
  const std::wstring line(70, L'x');
  // 1000 lines of about 73 characters come to some 73,000 characters.
  for (int i = 0; i < 1000; ++i) memo.AppendLine(std::to_wstring(i) + line);
  const auto lines = memo.Lines();
  ASSERT_EQ(lines.size(), 1000u);  // far beyond the box's default 32767 characters
  EXPECT_EQ(lines.back(), L"999" + line);
}

}  // namespace
