// Browse: the open dialog, driven from a timer while it runs modally, as a
// user would fill it in; and its placement over the main window.
#include <gtest/gtest.h>

#include <functional>

#include "AppTestSupport.h"

#include <commdlg.h>

#include "BatchSettings.h"
#include "Report.h"
#include "main.h"

namespace {

constexpr int NameBox = 0x047C;  // cmb13, the dialog's file-name box

std::function<void(HWND dialog)> OnDialog;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

// Acts on the dialog once it is on the screen, from the dialog's own loop.
void CALLBACK WatchForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  OnDialog(dialog);
}

RECT RectOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect;
}

class BrowseTest : public testing::Test {
protected:
  void SetUp() override {
    IniFileName = (Folder / "settings.ini").wstring();
    Postfix = L"_T";
    for (const char* name : {"a.nmea", "b.nmea", "c.nmea"}) WriteBytes(Folder / name, "$GPGGA,1*4B\r\n");
    FormMain->OpenDialog1.SetInitialDir(Folder.Path().wstring());
    FormMain->LabeledEditFn.SetText(L"unchanged");
    FormMain->CentreInWorkArea();
  }
  void TearDown() override { fs::current_path(StartFolder); }

  // Clicks Browse; play acts on the dialog while it is open.
  void Browse(std::function<void(HWND dialog)> play) {
    OnDialog = std::move(play);
    SetTimer(nullptr, 0, 20, WatchForDialog);
    SendMessageW(FormMain->ButtonBrowse.Handle(), BM_CLICK, 0, 0);
  }

  static void Choose(HWND dialog, const wchar_t* names) {
    SendMessageW(dialog, CDM_SETCONTROLTEXT, NameBox, reinterpret_cast<LPARAM>(names));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }

  const fs::path StartFolder = fs::current_path();
  TTempFolder Folder;
};

TEST_F(BrowseTest, ConvertsTheChosenFilesInTheirOrderAndRemembersTheFolder) {
  Browse([](HWND dialog) { Choose(dialog, L"\"c.nmea\" \"a.nmea\" \"b.nmea\""); });
  const std::wstring folder = Folder.Path().wstring();
  const std::wstring c = folder + L"\\c.nmea", a = folder + L"\\a.nmea", b = folder + L"\\b.nmea";
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), c + L";" + a + L";" + b);
  std::vector<std::wstring> opened;
  for (const std::wstring& line : FormReport->Memo1.Lines())
    if (line.starts_with(L"File open: ")) opened.push_back(line.substr(11));
  EXPECT_EQ(opened, (std::vector<std::wstring>{c, a, b})) << "converted in the dialog's order";
  for (const char* output : {"a_T.nmea", "b_T.nmea", "c_T.nmea"}) EXPECT_TRUE(fs::exists(Folder / output)) << output;
  EXPECT_EQ(FormMain->StatusBar1.Text(), L" Made: 3 files");
  EXPECT_EQ(FormMain->OpenDialog1.InitialDir(), folder) << "without a final backslash";
}

TEST_F(BrowseTest, ARelativeNameTypedAfterBrowseMeansTheStartFolder) {
  TTempFolder start;
  WriteBytes(start / "relative.nmea", "$GPGGA,1*4B\r\n");
  fs::current_path(start.Path());
  Browse([](HWND dialog) { Choose(dialog, L"a.nmea"); });
  EXPECT_EQ(fs::current_path(), start.Path()) << "the browsed folder is not left in use";
  FormMain->LabeledEditFn.SetText(L"relative.nmea");
  TypeCharacter(FormMain->LabeledEditFn.Handle(), L'\r');
  EXPECT_TRUE(fs::exists(start / "relative_T.nmea"));
  EXPECT_FALSE(fs::exists(Folder / "relative_T.nmea"));
  fs::current_path(StartFolder);
}

TEST_F(BrowseTest, CancelChangesNothing) {
  Browse([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(FormMain->LabeledEditFn.Text(), L"unchanged");
  EXPECT_EQ(FormMain->OpenDialog1.InitialDir(), Folder.Path().wstring());
}

TEST_F(BrowseTest, TheDialogOpensCentredOverTheMainWindowEveryTime) {
  const RECT main = RectOf(FormMain->Handle());
  for (int run = 0; run < 2; ++run) {
    RECT dialog{};
    Browse([&](HWND window) {
      dialog = RectOf(window);
      PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (main.left + main.right) / 2, 1) << "run " << run;
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (main.top + main.bottom) / 2, 1) << "run " << run;
  }
}

TEST_F(BrowseTest, NearTheWorkAreasEdgeTheDialogStaysInsideAndLaterMovesAreTheUsers) {
  const RECT work = GetWorkArea(FormMain->Handle());
  FormMain->SetLeft(work.right - 200);
  FormMain->SetTop(work.bottom - 60);
  RECT opened{};
  RECT moved{};
  Browse([&](HWND window) {
    opened = RectOf(window);
    // The system announces up to three placements while the dialog opens;
    // whatever is left of them is used up before the user's own move.
    for (int move = 0; move < 3; ++move)
      SetWindowPos(window, nullptr, work.left + 5, work.top + 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    moved = RectOf(window);
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(opened.right, work.right) << "pulled in at the right edge";
  EXPECT_EQ(opened.bottom, work.bottom) << "pulled in at the bottom edge";
  EXPECT_EQ(moved.left, work.left + 5) << "a later move is left alone";
  EXPECT_EQ(moved.top, work.top + 7);
}

TEST_F(BrowseTest, BrowseDuringABatchOpensNoDialog) {
  // Queued before the batch, so that the batch's first yield delivers it.
  FormMain->LabeledEditFn.SetText((Folder / "a.nmea").wstring());
  PostMessageW(FormMain->ButtonBrowse.Handle(), BM_CLICK, 0, 0);
  bool dialogSeen = false;
  OnDialog = [&](HWND window) {
    dialogSeen = true;
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchForDialog);
  SendMessageW(FormMain->ButtonExec.Handle(), BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(dialogSeen);
  EXPECT_EQ(FormMain->StatusBar1.Text(), L" Made: 1 file");
}

}  // namespace
