/*
 * Tests of TOpenDialog over the real common file dialog. The fixture makes a temporary folder with
 * two text files and points the dialog at it. Each test's Play acts as the user through the owner
 * form's DialogShow event. DialogShow records the hook window and the top-level dialog, then Play
 * posts text and button commands that the dialog handles once its own loop runs. DialogClose
 * records the handle still held at close. The checks cover the returned names, the event counts, a
 * cleared handle after Execute, and an unchanged current folder.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OpenDialog.h"
#include "TestForms.h"

namespace {

namespace fs = std::filesystem;

// Runs the dialog with two files in a folder of their own; its owner form's
// DialogShow plays the user by posting to the dialog window.
class OpenDialogTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps concurrent runs from sharing a folder.
    Folder = fs::temp_directory_path() / ("forms-open-dialog-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(Folder);
    for (const char* name : {"a.txt", "b.txt"}) std::ofstream(Folder / name) << "$GPGGA,1*4B\r\n";
    Dialog.SetFilter(L"NMEA file (*.nmea, *.nme, *.txt)|*.nmea;*.nme;*.txt|All file (*.*)|*.*");
    // The trailing backslash is given on purpose; InitialDir() hands it back without one.
    Dialog.SetInitialDir(Folder.wstring() + L"\\");
    Owner.OnDialogShow = [this](TOpenDialog& sender) {
      EXPECT_EQ(&sender, &Dialog);
      ++Shows;
      const HWND hook = Dialog.Handle();
      HookWasChild = hook && (GetWindowLongPtrW(hook, GWL_STYLE) & WS_CHILD);
      // In the new style the hook is a child inside the dialog, so the dialog is its parent. In
      // the old style the handle is the dialog itself.
      Top = Dialog.OldStyleDialog() ? hook : GetParent(hook);
      TopIsTopLevel = Top && !(GetWindowLongPtrW(Top, GWL_STYLE) & WS_CHILD);
      Play(Top);
    };
    Owner.OnDialogClose = [this](TOpenDialog& sender) {
      EXPECT_EQ(&sender, &Dialog);
      ++Closes;
      HandleAtClose = Dialog.Handle();
    };
  }
  void TearDown() override {
    // Restored first, so that the folder is not the current directory when it is removed.
    fs::current_path(StartFolder);
    fs::remove_all(Folder);
  }

  // Types into the name box and presses OK.
  static void TypeAndConfirm(HWND dialog, const wchar_t* names) {
    // Posted rather than sent, so both are handled in order by the dialog's own message loop after
    // DialogShow returns.
    PostMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(names));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }

  std::wstring InFolder(const wchar_t* name) const { return (Folder / name).wstring(); }

  const fs::path StartFolder = fs::current_path();
  fs::path Folder;
  TEventForm Owner{{.ClientWidth = 200, .ClientHeight = 100}};
  TOpenDialog Dialog{Owner};
  std::function<void(HWND dialog)> Play;
  int Shows = 0;
  int Closes = 0;
  bool HookWasChild = false;
  bool TopIsTopLevel = false;
  HWND Top = nullptr;
  HWND HandleAtClose = nullptr;
};

TEST_F(OpenDialogTest, OkReturnsTheChosenFileFromTheInitialFolder) {
  EXPECT_EQ(Dialog.InitialDir(), Folder.wstring());
  std::vector<std::wstring> filters;
  Play = [&](HWND dialog) {
    // The filter box is filled by now; read it when the dialog runs its loop.
    static std::vector<std::wstring>* out;
    static HWND top;
    out = &filters;
    top = dialog;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
      KillTimer(nullptr, timer);
      HWND box = GetDlgItem(top, cmb1);
      const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
      for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        out->push_back(text);
      }
      // The selected index goes last; 0 means the first filter pair is chosen.
      out->push_back(std::to_wstring(SendMessageW(box, CB_GETCURSEL, 0, 0)));
      TypeAndConfirm(top, L"a.txt");
    });
  };

  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Dialog.FileName(), InFolder(L"a.txt"));
  EXPECT_EQ(Dialog.Files(), std::vector<std::wstring>{InFolder(L"a.txt")});
  EXPECT_EQ(filters, (std::vector<std::wstring>{L"NMEA file (*.nmea, *.nme, *.txt)", L"All file (*.*)", L"0"}));
  EXPECT_EQ(Shows, 1);
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(HookWasChild);
  EXPECT_TRUE(TopIsTopLevel);
  EXPECT_NE(HandleAtClose, nullptr);
  EXPECT_EQ(Dialog.Handle(), nullptr);
  EXPECT_EQ(fs::current_path(), StartFolder) << "the browsed folder does not stay in use";
}

TEST_F(OpenDialogTest, CancelReturnsFalseAndKeepsTheFileName) {
  Dialog.SetFileName(L"keep.nmea");
  Play = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };

  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Dialog.FileName(), L"keep.nmea");
  EXPECT_EQ(fs::current_path(), StartFolder);
  EXPECT_EQ(Closes, 1);
  EXPECT_EQ(Dialog.Handle(), nullptr);
}

TEST_F(OpenDialogTest, SeveralFilesComeInTheDialogsOrder) {
  Play = [](HWND dialog) { TypeAndConfirm(dialog, L"\"b.txt\" \"a.txt\""); };

  ASSERT_TRUE(Dialog.Execute());
  // Names come back in the order typed, not sorted, and FileName is the first of them.
  EXPECT_EQ(Dialog.Files(), (std::vector<std::wstring>{InFolder(L"b.txt"), InFolder(L"a.txt")}));
  EXPECT_EQ(Dialog.FileName(), InFolder(L"b.txt"));

  // A second run starts from the name set before it.
  Dialog.SetFileName(L"");
  Play = [](HWND dialog) { TypeAndConfirm(dialog, L"a.txt"); };
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Dialog.Files(), std::vector<std::wstring>{InFolder(L"a.txt")});
}

TEST_F(OpenDialogTest, OldStyleReportsTheDialogWindowItself) {
  Dialog.SetOldStyleDialog(true);
  Play = [](HWND dialog) {
    // The old-style dialog takes the name in the edt1 edit instead of the cmb13 box, so the text
    // is set there directly.
    SetDlgItemTextW(dialog, edt1, L"a.txt");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };

  ASSERT_TRUE(Dialog.Execute());
  EXPECT_FALSE(HookWasChild);
  EXPECT_TRUE(TopIsTopLevel);
  EXPECT_EQ(Dialog.FileName(), InFolder(L"a.txt"));
  EXPECT_EQ(Closes, 1);
}

}  // namespace
