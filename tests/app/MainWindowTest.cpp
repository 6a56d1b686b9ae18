// The main window and the report window driven as a user drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "BatchSettings.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "Report.h"
#include "TaskbarButton.h"
#include "WindowUserInterface.h"
#include "main.h"
#include "scan/SentenceScanner.h"
#include "system/UserLocale.h"

namespace {

const std::string Sentences = "$GPGGA,1*4B\r\n$GNRMC,X*21\r\n";

// Runs `during` inside the batch that is started next: posted now to a window
// of the test's own, it is dispatched by that batch's first yield.
void PostDuringTheBatch(std::function<void()> during) {
  struct TCallWindow : TForm {
    TCallWindow() : TForm({}) { FinishCreation(); }
    bool HandleMessage(TMessage& message) override {
      if (message.Msg != WM_APP) return TForm::HandleMessage(message);
      if (const auto run = std::exchange(Pending, nullptr)) run();
      return true;
    }
    std::function<void()> Pending;
  };
  static TCallWindow window;
  window.Pending = std::move(during);
  PostMessageW(window.Handle(), WM_APP, 0, 0);
}

class MainWindowTest : public testing::Test {
protected:
  void SetUp() override {
    IniFileName = (Folder / "settings.ini").wstring();
    Postfix = L"_T";
    WriteBytes(Folder / "a.nmea", Sentences);
    WriteBytes(Folder / "b.nmea", Sentences);
    FormMain->LabeledEditFn.SetText(L"");
    FormReport->ClearReportLog();
    FormReport->Hide();
    ShownBoxes().clear();
    AccountInReport = false;
  }

  std::wstring PathOf(const std::string& name) const { return (Folder / name).wstring(); }
  static std::wstring Status() { return FormMain->StatusBar1.Text(); }
  static std::vector<std::wstring> Report() { return FormReport->Memo1.Lines(); }
  static void Click(const TControl& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }
  static void ClickLabel(const TControl& label) {
    SendMessageW(label.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(label.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }

  TTempFolder Folder;
};

// Enter as the keyboard types it: to the window that has the keyboard focus.
void TypeEnterWhereTheKeyboardIs() {
  PostKeyDown(GetFocus(), VK_RETURN);
  Application.ProcessMessages();
}

// A key pressed and let go where the keyboard is.
void PressKey(UINT key) {
  const HWND focus = GetFocus();
  PostKeyDown(focus, key);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16));
  Application.ProcessMessages();
}

// The colours along a window's top edge, as it shows them now.
std::vector<COLORREF> TopEdge(HWND window) {
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  const HDC dc = GetDC(window);
  std::vector<COLORREF> colours;
  for (int x = 0; x < client.right; ++x) colours.push_back(GetPixel(dc, x, 0));
  ReleaseDC(window, dc);
  return colours;
}

// Keeps every call of the task-bar button in order, with the status text that
// the batch had set at each value, and answers the foreground as told.
class TRecordedTaskbarButton final : public TTaskbarButton {
public:
  explicit TRecordedTaskbarButton(bool inForeground) : FInForeground(inForeground) {}

  void SetProgressState(TTaskbarProgress state) override {
    Calls.push_back(state == TTaskbarProgress::None ? "none" : state == TTaskbarProgress::Error ? "error" : "normal");
  }
  void SetProgressValue(int percent) override {
    Calls.push_back("value");
    Values.push_back({percent, Ui ? Ui->StatusText() : std::wstring()});
  }
  void Flash() override { Calls.push_back("flash"); }
  bool ProgramInForeground() const override { return FInForeground; }

  std::vector<std::string> Calls;
  std::vector<std::pair<int, std::wstring>> Values;
  const TUserInterface* Ui = nullptr;

private:
  bool FInForeground;
};

// A click of the mouse in the middle of a window, as the mouse driver gives it.
void ClickWithTheMouse(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
  for (int turn = 0; turn < 20 && GetActiveWindow() != GetAncestor(window, GA_ROOT); ++turn) {
    Sleep(10);
    Application.ProcessMessages();
  }
}

// Whether `upper` stands above `lower` in the order of the windows on the screen.
bool IsAbove(HWND upper, HWND lower) {
  for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT))
    if (below == lower) return true;
  return false;
}

TEST_F(MainWindowTest, CaptionLayoutAndFixedSize) {
  // The test program carries no version resource.
  EXPECT_EQ(WindowText(FormMain->Handle()), L"Vantrel  Ver65535.65535");
  EXPECT_EQ(FormMain->ClientWidth(), 648);
  EXPECT_EQ(FormMain->ClientHeight(), 98);
  EXPECT_EQ(FormMain->Constraints().MaxWidth, FormMain->Width());
  EXPECT_EQ(FormMain->Constraints().MaxHeight, FormMain->Height());

  struct TPlace {
    const TControl& Control;
    RECT Expected;
  };
  const TPlace places[] = {
      {FormMain->LabeledEditFn, {72, 15, 622, 36}}, {FormMain->ButtonBrowse, {72, 45, 137, 70}},
      {FormMain->ButtonExec, {480, 45, 545, 70}},   {FormMain->ButtonExit, {557, 45, 622, 70}},
      {FormMain->LabelReport, {416, 57, 449, 70}},  {FormMain->StatusBar1, {0, 79, 648, 98}},
  };
  for (const TPlace& place : places) {
    const RECT actual{place.Control.Left(), place.Control.Top(), place.Control.Left() + place.Control.Width(),
                      place.Control.Top() + place.Control.Height()};
    EXPECT_TRUE(EqualRect(&actual, &place.Expected)) << WindowText(place.Control.Handle()) << ": " << actual.left << ","
                                                     << actual.top << "," << actual.right << "," << actual.bottom;
  }

  SendMessageW(FormMain->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(FormMain->ClientWidth(), 648) << "maximising does not enlarge the window";
  SendMessageW(FormMain->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

TEST_F(MainWindowTest, VersionText) {
  const std::pair<std::uint32_t, const wchar_t*> cases[] = {
      {0x00020004, L"2.04"}, {0x0002000A, L"2.10"},        {0x0003007B, L"3.123"},
      {0x00020000, L"2.00"}, {0xFFFFFFFF, L"65535.65535"},
  };
  for (const auto& [version, text] : cases) EXPECT_EQ(VersionText(version), text) << std::hex << version;
}

TEST_F(MainWindowTest, EnterConvertsTheTypedListAndInsertsNothing) {
  const HWND edit = FormMain->LabeledEditFn.Handle();
  FormMain->LabeledEditFn.SetText(L" " + PathOf("a.nmea") + L" ;" + PathOf("b.nmea") + L" ");
  const std::wstring typed = FormMain->LabeledEditFn.Text();
  TypeCharacter(edit, L'\r');
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), typed);
  EXPECT_EQ(ReadBytes(Folder / "a_T.nmea"), Sentences);
  EXPECT_EQ(ReadBytes(Folder / "b_T.nmea"), Sentences);
  EXPECT_EQ(Status(), L" Made: 2 files");
  EXPECT_FALSE(FormReport->Visible());
}

TEST_F(MainWindowTest, ConvertHandsOverTheSameTextAsEnter) {
  FormMain->LabeledEditFn.SetText(L"  " + PathOf("a.nmea") + L"  ");
  Click(FormMain->ButtonExec);
  EXPECT_EQ(ReadBytes(Folder / "a_T.nmea"), Sentences);
  EXPECT_EQ(Report().front(), L"File open: " + PathOf("a.nmea"));
}

TEST_F(MainWindowTest, AFailingFileShowsTheReportWindowCentredOverTheMainWindow) {
  FormMain->LabeledEditFn.SetText(PathOf("missing.nmea"));
  Click(FormMain->ButtonExec);
  EXPECT_EQ(Status(), L"  Can not open: missing.nmea");
  ASSERT_TRUE(FormReport->Visible());
  EXPECT_EQ(Report(), (std::vector<std::wstring>{L"* Can not open: " + PathOf("missing.nmea"), L""}));
  const int mainCentre = FormMain->Left() + FormMain->Width() / 2;
  EXPECT_NEAR(FormReport->Left() + FormReport->Width() / 2, mainCentre, 1);
  EXPECT_EQ(FormReport->Memo1.Width(), FormReport->ClientWidth() - 16);

  // Moved by the user, it stays there across hiding and showing.
  FormReport->SetLeft(20);
  FormReport->SetTop(30);
  ClickLabel(FormMain->LabelReport);
  EXPECT_FALSE(FormReport->Visible());
  ClickLabel(FormMain->LabelReport);
  EXPECT_TRUE(FormReport->Visible());
  EXPECT_EQ(FormReport->Left(), 20);
  EXPECT_EQ(FormReport->Top(), 30);
  EXPECT_EQ(Report().front(), L"* Can not open: " + PathOf("missing.nmea")) << "the lines survive hiding";
}

// After a failed file the report comes up above the main window while the
// keyboard stays in the box, so what the user types next goes on there.
TEST_F(MainWindowTest, AfterAFailedFileTheKeyboardStaysInTheBoxAndEnterConverts) {
  const HWND edit = FormMain->LabeledEditFn.Handle();
  FormMain->BringToFront();
  Application.ProcessMessages();
  SetFocus(edit);
  FormMain->LabeledEditFn.SetText(PathOf("missing.nmea"));
  TypeEnterWhereTheKeyboardIs();
  ASSERT_TRUE(FormReport->Visible());
  EXPECT_TRUE(IsAbove(FormReport->Handle(), FormMain->Handle()));
  EXPECT_EQ(GetActiveWindow(), FormMain->Handle());
  EXPECT_EQ(GetFocus(), edit);

  FormMain->LabeledEditFn.SetText(PathOf("a.nmea"));
  TypeEnterWhereTheKeyboardIs();
  EXPECT_EQ(ReadBytes(Folder / "a_T.nmea"), Sentences);

  // Clicked, the report takes the keyboard; so it does when the Report link asks for it.
  ClickWithTheMouse(FormReport->Memo1.Handle());
  EXPECT_EQ(GetActiveWindow(), FormReport->Handle()) << "clicked";
  FormMain->BringToFront();
  Application.ProcessMessages();
  ClickLabel(FormMain->LabelReport);
  ClickLabel(FormMain->LabelReport);
  ASSERT_TRUE(FormReport->Visible());
  EXPECT_EQ(GetActiveWindow(), FormReport->Handle()) << "asked for by the link";
  FormMain->BringToFront();
  Application.ProcessMessages();
}

// Windows refuses the foreground to a program the user has left; the seam
// answers as Windows then does. The report still comes up above the main
// window, and the button calls the user back after the failure and the end.
TEST_F(MainWindowTest, OutOfTheForegroundAFailedFileShowsTheReportWithoutTheKeyboardAndFlashesTheButton) {
  struct TCase {
    const char* Legend;
    bool InForeground;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {"in the foreground", true, {"error", "none"}},
      {"in another program", false, {"error", "flash", "none", "flash"}},
  };
  const HWND edit = FormMain->LabeledEditFn.Handle();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Legend);
    FormReport->Hide();
    FormMain->BringToFront();
    Application.ProcessMessages();
    SetFocus(edit);
    TRecordedTaskbarButton button(c.InForeground);
    TWindowUserInterface ui(FormMain->StatusBar1, button);
    ConvertFiles(ui, PathOf("missing.nmea"));
    EXPECT_EQ(button.Calls, c.Calls);
    EXPECT_TRUE(FormReport->Visible());
    EXPECT_TRUE(IsAbove(FormReport->Handle(), FormMain->Handle()));
    EXPECT_EQ(GetFocus(), edit);
  }
}

// The whole percent of the status text, red from the failed file on, and no
// progress once the batch has ended; a call only when the percent changes.
TEST_F(MainWindowTest, TheTaskbarButtonFollowsTheReadingTurnsRedAtAFailureAndEndsWithTheBatch) {
  // Two files, sparse: no disk space taken, and neither read before.
  for (const char* name : {"long-a.nmea", "long-b.nmea"}) {
    WriteBytes(Folder / name, Sentences);
    fs::resize_file(Folder / name, std::uintmax_t{8} << 20);
  }
  TRecordedTaskbarButton button(true);
  // Every yield hands the status on, so the button sees each percent however
  // fast these files are read.
  TWindowUserInterface ui(FormMain->StatusBar1, button, {.YieldInterval = 0, .StatusInterval = 0});
  button.Ui = &ui;
  ConvertFiles(ui, PathOf("long-a.nmea") + L";" + PathOf("missing.nmea") + L";" + PathOf("long-b.nmea"));
  EXPECT_EQ(ui.StatusText(), L" Made: 2 files");
  EXPECT_EQ(ReadBytes(Folder / "long-b_T.nmea"), Sentences);

  const auto error = std::find(button.Calls.begin(), button.Calls.end(), "error");
  ASSERT_NE(error, button.Calls.end());
  ASSERT_EQ(button.Calls.back(), "none");
  EXPECT_EQ(std::count(button.Calls.begin(), button.Calls.end(), "value"),
            static_cast<std::ptrdiff_t>(button.Calls.size()) - 2)
      << "one red state, one end, values between";
  const auto before = static_cast<std::size_t>(std::count(button.Calls.begin(), error, "value"));
  EXPECT_GE(before, 2u) << "the first file's reading moved the button";
  EXPECT_GE(button.Values.size() - before, 2u) << "the reading after the failure moved it too";
  for (std::size_t i = 0; i < button.Values.size(); ++i) {
    const auto& [percent, status] = button.Values[i];
    const std::size_t reading = status.find(L"  Reading (");
    ASSERT_NE(reading, std::wstring::npos) << status;
    EXPECT_EQ(percent, std::stoi(status.substr(reading + 11))) << status;
    if (i > 0 && i != before) {
      EXPECT_GT(percent, button.Values[i - 1].first) << "within a file, only changes";
    }
  }
}

// Handed over where the status bar is: the whole percent of the status text,
// rounded as the text is, and only when it has changed.
TEST_F(MainWindowTest, TheTaskbarButtonGetsTheStatusTextsWholePercentOnlyWhenItChanges) {
  WriteBytes(Folder / "input.nmea", std::string(10000, 'x'));
  ASSERT_TRUE(OpenInputFile(PathOf("input.nmea")));
  TRecordedTaskbarButton button(true);
  TWindowUserInterface ui(FormMain->StatusBar1, button);
  ui.SetBusyCursor();
  ASSERT_EQ(FormatPercentage(9996, 10000, L'.'), L"100.0");
  for (const std::uint64_t read : {0, 4, 9996, 10000}) {
    BytesRead = read;
    ui.YieldToUserInterface();
    Sleep(TUserInterfacePace{}.StatusInterval + 20);  // the status bar's next turn
  }
  CloseFile(InputFile);
  ui.RestoreCursor();
  EXPECT_EQ(button.Calls, (std::vector<std::string>{"value", "value", "none"}));
  ASSERT_EQ(button.Values.size(), 2u);
  EXPECT_EQ(button.Values[0].first, 0);
  EXPECT_EQ(button.Values[1].first, 100);
}

// Tab reaches the Report link after Exit; the link shows the focus, and Enter
// or Space clicks it, once for a held key.
TEST_F(MainWindowTest, TabReachesTheReportLinkWhichShowsTheFocusAndClicksOnEnterOrSpace) {
  const HWND link = FormMain->LabelReport.Handle();
  FormMain->BringToFront();
  Application.ProcessMessages();
  SetFocus(FormMain->LabeledEditFn.Handle());
  const std::vector<COLORREF> unfocused = TopEdge(link);
  for (const HWND next : {FormMain->ButtonBrowse.Handle(), FormMain->ButtonExec.Handle(), FormMain->ButtonExit.Handle(),
                          link, FormMain->LabeledEditFn.Handle()}) {
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), next);
  }
  for (int i = 0; i < 4; ++i) PressKey(VK_TAB);
  ASSERT_EQ(GetFocus(), link);
  EXPECT_NE(TopEdge(link), unfocused) << "the link shows the focus";

  PressKey(VK_RETURN);
  EXPECT_TRUE(FormReport->Visible());
  EXPECT_EQ(GetActiveWindow(), FormReport->Handle()) << "asked for, the report takes the keyboard";
  FormMain->BringToFront();
  Application.ProcessMessages();
  ASSERT_EQ(GetFocus(), link) << "back to the link";
  PressKey(VK_SPACE);
  EXPECT_FALSE(FormReport->Visible());
  // The keyboard's repeat of a held Space clicks no more.
  PostMessageW(link, WM_KEYDOWN, VK_SPACE, 0x40000001 | (MapVirtualKeyW(VK_SPACE, MAPVK_VK_TO_VSC) << 16));
  Application.ProcessMessages();
  EXPECT_FALSE(FormReport->Visible());

  SetFocus(FormMain->LabeledEditFn.Handle());
  EXPECT_EQ(TopEdge(link), unfocused) << "the focus frame goes with the focus";
}

TEST_F(MainWindowTest, EscInEitherWindowAbortsTheRunningBatch) {
  for (const HWND focus : {FormMain->LabeledEditFn.Handle(), FormReport->Memo1.Handle()}) {
    fs::remove(Folder / "a_T.nmea");
    FormMain->LabeledEditFn.SetText(PathOf("a.nmea") + L";" + PathOf("b.nmea"));
    // Seen at the batch's first yield, after it has cleared the abort flag.
    PostKeyDown(focus, VK_ESCAPE);
    Click(FormMain->ButtonExec);
    EXPECT_EQ(Status(), L"*** Aborted by user ***");
    EXPECT_EQ(Report().back(), L"* Aborted by user");
    EXPECT_FALSE(fs::exists(Folder / "a_T.nmea"));
    EXPECT_FALSE(fs::exists(Folder / "b_T.nmea"));
  }
}

// Gigabytes without a sentence: the window keeps answering and shows the
// reading, and Esc stops the batch inside the stretch, not at its end.
TEST_F(MainWindowTest, EscStopsTheBatchInsideAStretchWithoutSentences) {
  const fs::path stretch = Folder / "zeros.log";
  { std::ofstream(stretch, std::ios::binary); }
  fs::resize_file(stretch, std::uintmax_t{8} << 30);  // sparse: no disk space taken
  static std::uint64_t readAtEsc;
  readAtEsc = 0;
  // Looked at by the batch's yields, until the reading shows; then Esc.
  constexpr UINT_PTR LookTimer = 1;
  SetTimer(FormMain->Handle(), LookTimer, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (readAtEsc != 0 || Status().find(L"  Reading (") == std::wstring::npos) return;
    readAtEsc = BytesRead;
    KillTimer(FormMain->Handle(), LookTimer);
    PostKeyDown(FormMain->LabeledEditFn.Handle(), VK_ESCAPE);
  });
  FormMain->LabeledEditFn.SetText(PathOf("zeros.log"));
  Click(FormMain->ButtonExec);
  KillTimer(FormMain->Handle(), LookTimer);
  EXPECT_EQ(Status(), L"*** Aborted by user ***");
  ASSERT_GT(readAtEsc, 0u) << "the reading text never showed inside the stretch";
  EXPECT_LT(BytesRead - readAtEsc, std::uint64_t{1} << 30) << "Esc was seen only far behind where it was pressed";
  EXPECT_FALSE(fs::exists(Folder / "zeros_T.log"));
}

TEST_F(MainWindowTest, EscWithoutABatchHasNoEffectOnTheNext) {
  PostKeyDown(FormMain->LabeledEditFn.Handle(), VK_ESCAPE);
  Application.ProcessMessages();
  FormMain->LabeledEditFn.SetText(PathOf("a.nmea"));
  Click(FormMain->ButtonExec);
  EXPECT_EQ(Status(), L" Made: 1 file");
}

TEST_F(MainWindowTest, DroppedSettingsFilesSwitchBeforeAnyFileIsConverted) {
  WriteBytes(Folder / "other.INI", "[Option]\r\nPostfix=_X\r\n");
  FormMain->LabeledEditFn.SetText(L"typed");
  DropFiles(FormMain->Handle(), {PathOf("a.nmea"), PathOf("other.INI"), PathOf("b.nmea")});
  EXPECT_EQ(IniFileName, PathOf("other.INI"));
  EXPECT_EQ(ReadBytes(Folder / "a_X.nmea"), Sentences) << "the dropped postfix applies to the whole drop";
  EXPECT_EQ(ReadBytes(Folder / "b_X.nmea"), Sentences);
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), PathOf("a.nmea") + L";" + PathOf("b.nmea"));
  EXPECT_NE(ReadBytes(Folder / "settings.ini").find("Postfix=_T"), std::string::npos)
      << "the settings in use were saved before the switch";

  // Settings files alone convert nothing and leave the box as it is.
  WriteBytes(Folder / "third.ini", "[Option]\r\nPostfix=_Y\r\n");
  DropFiles(FormMain->Handle(), {PathOf("third.ini")});
  EXPECT_EQ(IniFileName, PathOf("third.ini"));
  EXPECT_EQ(Postfix, L"_Y");
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), PathOf("a.nmea") + L";" + PathOf("b.nmea"));
}

TEST_F(MainWindowTest, WithAccountInTheSettingsEachFilesAccountFollowsItsLines) {
  WriteBytes(Folder / "damaged.nmea",
             "$GPRMC,120000.00,A*27\r\n$GPGGA,1*4C\r\n$PTNTA,*73\r\n$GPGGA,1*4C\r\n$GPRMC,120001.00,A*26\r\n");
  WriteBytes(Folder / "early.nmea", "$PTNTA,*73\r\n$GPRMC,120000.00,A*27\r\n");
  WriteBytes(Folder / "untimed.nmea", "$GPGGA,1*4B\r\n$GPGGA,1*4C\r\n");
  // A NUL inside a kept sentence: removed, and the sentence repaired.
  WriteBytes(Folder / "repaired.nmea", std::string("$GPGGA,\0"
                                                   "1*4B\r\n$GPGGA,1*4B\r\n",
                                                   27));
  const std::vector<std::wstring> logs = {PathOf("a.nmea"), PathOf("damaged.nmea"), PathOf("early.nmea"),
                                          PathOf("untimed.nmea"), PathOf("repaired.nmea")};
  const std::vector<std::vector<std::wstring>> accounts = {
      {L"  2 lines examined, 2 kept"},
      {L"  5 lines examined, 2 kept", L"  talker: 1, the first at line 3", L"  wrong_checksum: 2, the first at line 2",
       L"  Time of the first damage: 120000.00 UTC"},
      {L"  2 lines examined, 1 kept", L"  talker: 1, the first at line 1",
       L"  Time of the first damage: before the first time of the log"},
      {L"  2 lines examined, 1 kept", L"  wrong_checksum: 1, the first at line 2",
       L"  Time of the first damage: none, no kept sentence gives one"},
      {L"  2 lines examined, 2 kept", L"  Repaired: 1, the first at line 1"}};

  // Without the key the report is the file's lines alone: File open,
  // Completed and an empty line.
  std::vector<std::vector<std::wstring>> plain;
  DropFiles(FormMain->Handle(), logs);
  const std::vector<std::wstring> without = Report();
  ASSERT_EQ(without.size(), 3 * logs.size()) << "no account without the key";
  for (std::size_t i = 0; i < logs.size(); ++i) {
    plain.emplace_back(without.begin() + 3 * i, without.begin() + 3 * i + 3);
    EXPECT_EQ(plain[i][0], L"File open: " + logs[i]);
    EXPECT_EQ(plain[i][2], L"");
  }

  WriteBytes(Folder / "account.ini", "[Option]\r\nAccount=1\r\n");
  std::vector<std::wstring> drop = {PathOf("account.ini")};
  drop.insert(drop.end(), logs.begin(), logs.end());
  DropFiles(FormMain->Handle(), drop);
  std::vector<std::wstring> expected;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    expected.insert(expected.end(), plain[i].begin(), plain[i].end());
    expected.insert(expected.end(), accounts[i].begin(), accounts[i].end());
    expected.push_back(L"");
  }
  EXPECT_EQ(Report(), expected);

  // Dropped, a settings file without the key switches it off again.
  WriteBytes(Folder / "plain.ini", "[Option]\r\nPostfix=_T\r\n");
  drop[0] = PathOf("plain.ini");
  DropFiles(FormMain->Handle(), drop);
  EXPECT_EQ(Report(), without);
}

// Windows resolves logs\a\..\..\x.nmea without the folder a existing.
TEST_F(MainWindowTest, ADroppedPostfixThatLeavesTheFolderGivesTheDefault) {
  fs::create_directory(Folder / "logs");
  WriteBytes(Folder / "logs" / "a.nmea", Sentences);
  WriteBytes(Folder / "x.nmea", "another program's file");
  WriteBytes(Folder / "hostile.ini", "[Option]\r\nPostfix=\\..\\..\\x\r\n");
  DropFiles(FormMain->Handle(), {PathOf("hostile.ini"), PathOf("logs\\a.nmea")});
  EXPECT_EQ(Postfix, L"_T");
  EXPECT_EQ(ReadBytes(Folder / "logs" / "a_T.nmea"), Sentences) << "the output lands beside its input";
  EXPECT_EQ(ReadBytes(Folder / "x.nmea"), "another program's file");
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(Folder / "logs")) names.push_back(entry.path().filename());
  EXPECT_EQ(names.size(), 2u) << "a.nmea and a_T.nmea alone";
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeSettledStopsTheDrop) {
  // No folder for the file, and no per-user folder can be made below a file.
  WriteBytes(Folder / "appdata", "a file, not a folder");
  SetEnvironmentVariableW(L"APPDATA", (Folder / "appdata").wstring().c_str());
  const std::wstring before = IniFileName;
  DropFiles(FormMain->Handle(), {PathOf("missing\\x.ini"), PathOf("a.nmea")});
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].Text.rfind(L"Cannot create : " + PathOf("appdata") + L"\\", 0), 0u);
  EXPECT_EQ(ShownBoxes()[0].Text.back(), L'.');
  EXPECT_EQ(ShownBoxes()[0].Caption, L"Vantrel");
  EXPECT_EQ(IniFileName, before);
  EXPECT_FALSE(fs::exists(Folder / "a_T.nmea")) << "nothing of the drop is converted";
}

TEST_F(MainWindowTest, ADroppedNameLongerThanABufferIsReadWhole) {
  const std::wstring longName = PathOf(std::string(300, 'n') + ".nmea");
  DropFiles(FormMain->Handle(), {longName});
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), longName);
  EXPECT_EQ(Report().front(), L"* Can not open: " + longName);
}

TEST_F(MainWindowTest, NamesBeyondAsciiPassTheBoxAndTheDropUnchanged) {
  // Japanese, accented and an emoji (a surrogate pair).
  const std::wstring names[] = {L"\u822A\u8DE1.nmea", L"r\u00E9sum\u00E9 d\u00E9j\u00E0.nmea",
                                L"track \U0001F6F0.nmea"};
  for (const std::wstring& name : names) {
    const fs::path input = Folder.Path() / name;
    WriteBytes(input, Sentences);
    FormMain->LabeledEditFn.SetText(input.wstring());
    TypeCharacter(FormMain->LabeledEditFn.Handle(), L'\r');
    const fs::path output = Folder.Path() / (input.stem().wstring() + L"_T.nmea");
    EXPECT_EQ(ReadBytes(output), Sentences) << "typed";
    fs::remove(output);
    DropFiles(FormMain->Handle(), {input.wstring()});
    EXPECT_EQ(ReadBytes(output), Sentences) << "dropped";
    EXPECT_EQ(Report().front(), L"File open: " + input.wstring());
  }
}

TEST_F(MainWindowTest, RequestsDuringABatchAreRefused) {
  // Queued before the batch, so that its yields deliver them while it runs.
  FormMain->LabeledEditFn.SetText(PathOf("a.nmea"));
  PostMessageW(FormMain->ButtonExec.Handle(), BM_CLICK, 0, 0);
  PostMessageW(FormMain->LabeledEditFn.Handle(), WM_CHAR, L'\r', 1);
  PostMessageW(FormMain->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock({PathOf("b.nmea")})), 0);
  Click(FormMain->ButtonExec);
  EXPECT_EQ(Status(), L" Made: 1 file");
  EXPECT_EQ(Report().size(), 3u) << "one batch: File open, Completed and its empty line";
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), PathOf("a.nmea")) << "the refused drop changed nothing";
  EXPECT_FALSE(fs::exists(Folder / "b_T.nmea"));
}

// The settings are saved at once, the batch goes on to its end with the
// window on the screen, a second request changes nothing, and the program
// ends when the batch has returned.
TEST_F(MainWindowTest, ACloseRequestDuringABatchSavesAtOnceAndTheBatchGoesOn) {
  FormMain->LabeledEditFn.SetText(PathOf("a.nmea") + L";" + PathOf("b.nmea"));
  bool ranDuringTheBatch = false;
  bool savedDuringTheBatch = false;
  bool savedAgain = true;
  PostDuringTheBatch([&] {
    ranDuringTheBatch = IsBatchRunning();
    SendMessageW(FormMain->Handle(), WM_CLOSE, 0, 0);  // as the close box sends it
    savedDuringTheBatch = IsBatchRunning() && ReadBytes(Folder / "settings.ini").find("MainLeft=") != std::string::npos;
    fs::remove(Folder / "settings.ini");
    SendMessageW(FormMain->Handle(), WM_CLOSE, 0, 0);
    savedAgain = fs::exists(Folder / "settings.ini");
  });
  Click(FormMain->ButtonExec);
  EXPECT_TRUE(ranDuringTheBatch);
  EXPECT_TRUE(savedDuringTheBatch) << "saved while the batch still ran";
  EXPECT_FALSE(savedAgain) << "the second close request saved again";
  EXPECT_TRUE(IsWindow(FormMain->Handle()));
  EXPECT_EQ(Status(), L" Made: 2 files");
  EXPECT_EQ(ReadBytes(Folder / "a_T.nmea"), Sentences);
  EXPECT_EQ(ReadBytes(Folder / "b_T.nmea"), Sentences);
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(MainWindowTest, EscStillAbortsTheBatchAfterACloseRequest) {
  FormMain->LabeledEditFn.SetText(PathOf("a.nmea") + L";" + PathOf("b.nmea"));
  PostDuringTheBatch([&] {
    SendMessageW(FormMain->Handle(), WM_CLOSE, 0, 0);
    PostKeyDown(FormMain->LabeledEditFn.Handle(), VK_ESCAPE);
  });
  Click(FormMain->ButtonExec);
  EXPECT_EQ(Status(), L"*** Aborted by user ***");
  EXPECT_FALSE(fs::exists(Folder / "a_T.nmea")) << "the file being read gets no output";
  EXPECT_FALSE(fs::exists(Folder / "b_T.nmea")) << "the batch stopped";
}

// Asked, the session may still go on: the query saves the settings and stops
// nothing, and an end that is called off (FALSE) changes nothing either.
TEST_F(MainWindowTest, TheQueryForTheSessionsEndSavesTheSettingsAndStopsNothing) {
  EXPECT_EQ(SendMessageW(FormMain->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  const std::string saved = ReadBytes(Folder / "settings.ini");
  for (const char* key : {"Postfix=_T", "InitialDir=", "MainTop=", "MainLeft="})
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  fs::remove(Folder / "settings.ini");

  FormMain->LabeledEditFn.SetText(PathOf("a.nmea") + L";" + PathOf("b.nmea"));
  LRESULT answer = FALSE;
  bool savedDuringTheBatch = false;
  PostDuringTheBatch([&] {
    answer = SendMessageW(FormMain->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    savedDuringTheBatch = IsBatchRunning() && fs::exists(Folder / "settings.ini");
    SendMessageW(FormMain->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  });
  Click(FormMain->ButtonExec);
  EXPECT_EQ(answer, TRUE) << "the session may end";
  EXPECT_TRUE(savedDuringTheBatch);
  EXPECT_EQ(Status(), L" Made: 2 files");
  EXPECT_EQ(ReadBytes(Folder / "b_T.nmea"), Sentences);
  MSG quit;
  EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
      << "the session, not the program, decides the end";
}

TEST_F(MainWindowTest, TheEndOfTheSessionStopsARunningBatch) {
  FormMain->LabeledEditFn.SetText(PathOf("a.nmea") + L";" + PathOf("b.nmea"));
  PostDuringTheBatch([&] { SendMessageW(FormMain->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF); });
  Click(FormMain->ButtonExec);
  EXPECT_EQ(Status(), L"*** Aborted by user ***");
  EXPECT_FALSE(fs::exists(Folder / "a_T.nmea"));
  EXPECT_FALSE(fs::exists(Folder / "b_T.nmea"));
}

TEST_F(MainWindowTest, ExitSavesTheSettingsAndEndsTheMessageLoop) {
  Click(FormMain->ButtonExit);
  EXPECT_NE(ReadBytes(Folder / "settings.ini").find("MainLeft="), std::string::npos);
  EXPECT_TRUE(IsWindow(FormMain->Handle())) << "the window goes when the loop has ended";
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop is asked to end";
}

TEST_F(MainWindowTest, MinimizedOrMaximizedTheSavedPositionIsTheRestoredOne) {
  FormMain->SetLeft(210);
  FormMain->SetTop(160);
  for (const WPARAM command : {SC_MINIMIZE, SC_MAXIMIZE}) {
    SCOPED_TRACE(command == SC_MINIMIZE ? "minimized" : "maximized");
    SendMessageW(FormMain->Handle(), WM_SYSCOMMAND, command, 0);
    SaveOptions();
    SendMessageW(FormMain->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    const std::string saved = ReadBytes(Folder / "settings.ini");
    EXPECT_NE(saved.find("MainLeft=210\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MainTop=160\r\n"), std::string::npos) << saved;
  }
  FormMain->CentreInWorkArea();
}

TEST_F(MainWindowTest, TheDecimalSeparatorFollowsTheRegionalSettings) {
  const wchar_t before = UserDecimalSeparator();
  const wchar_t changed = before == L',' ? L'.' : L',';
  // The user changes the separator in the regional settings while the program runs.
  const wchar_t text[] = {changed, L'\0'};
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text));
  SendMessageW(FormMain->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  const wchar_t followed = DecimalSeparator;
  const wchar_t restored[] = {before, L'\0'};
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, restored);
  SendMessageW(FormMain->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(followed, changed);
  EXPECT_EQ(DecimalSeparator, before);
}

TEST_F(MainWindowTest, APathCopiedWithItsQuotesIsConverted) {
  FormMain->LabeledEditFn.SetText(L"\"" + PathOf("a.nmea") + L"\" ; \"" + PathOf("b.nmea") + L"\"");
  TypeCharacter(FormMain->LabeledEditFn.Handle(), L'\r');
  EXPECT_EQ(ReadBytes(Folder / "a_T.nmea"), Sentences);
  EXPECT_EQ(ReadBytes(Folder / "b_T.nmea"), Sentences);
  EXPECT_EQ(Report().front(), L"File open: " + PathOf("a.nmea"));
  EXPECT_EQ(FormMain->LabeledEditFn.Text().front(), L'"') << "the box keeps what was typed";
}

TEST_F(MainWindowTest, ASecondActivationReadsNeitherTheCommandLineNorTheSettings) {
  WriteBytes(Folder / "settings.ini", "[Option]\r\nPostfix=_Z\r\nMainLeft=5\r\nMainTop=5\r\n");
  FormMain->SetLeft(200);
  FormMain->SetTop(150);
  FormMain->StatusBar1.SetText(L"before");
  FormReport->AppendReportLine(L"before");
  FormReport->BringToFront();
  Application.ProcessMessages();
  FormMain->BringToFront();
  Application.ProcessMessages();
  ASSERT_EQ(GetActiveWindow(), FormMain->Handle());
  EXPECT_EQ(Postfix, L"_T");
  EXPECT_EQ(FormMain->Left(), 200);
  EXPECT_EQ(FormMain->Top(), 150);
  EXPECT_EQ(Status(), L"before") << "no batch";
  EXPECT_EQ(Report(), std::vector<std::wstring>{L"before"});
  FormMain->CentreInWorkArea();
}

TEST_F(MainWindowTest, ADropBeforeTheFirstActivationIsRefused) {
  FirstActivation = true;
  FormMain->LabeledEditFn.SetText(L"typed");
  DropFiles(FormMain->Handle(), {PathOf("a.nmea"), PathOf("other.ini")});
  FirstActivation = false;
  EXPECT_FALSE(fs::exists(Folder / "a_T.nmea"));
  EXPECT_EQ(IniFileName, PathOf("settings.ini"));
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), L"typed");
  EXPECT_FALSE(GetWindowLongPtrW(FormMain->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
      << "the shell drops nothing on it";
}

}  // namespace
