#pragma once
// The main window: the file-name box, Browse, Convert and Exit, the Report
// link and the status bar; the intake of file names from the command line,
// dropped files and the Browse dialog; and the centring of that dialog.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Button.h"
#include "Form.h"
#include "FormTaskbarButton.h"
#include "Label.h"
#include "LabeledEdit.h"
#include "Message.h"
#include "OpenDialog.h"
#include "StatusBar.h"
#include "WindowBinding.h"
#include "WindowUserInterface.h"
#include "option.h"

class TFormMain : public TForm, public TSettingsWindow {
public:
  TFormMain();
  ~TFormMain() override;

  TStatusBar StatusBar1;
  TLabeledEdit LabeledEditFn;
  TButton ButtonBrowse;
  TButton ButtonExec;
  TButton ButtonExit;
  TOpenDialog OpenDialog1;
  TLabel LabelReport;

  // What the settings reach of this window. Minimized or maximized, its
  // position is the one a restore gives it.
  HWND Handle() const override { return TForm::Handle(); }
  int Top() const override { return RestoredRect().top; }
  void SetTop(int top) override { TForm::SetTop(top); }
  int Left() const override { return RestoredRect().left; }
  void SetLeft(int left) override { TForm::SetLeft(left); }
  int Width() const override { return TForm::Width(); }
  int Height() const override { return TForm::Height(); }
  std::wstring InitialDir() const override { return OpenDialog1.InitialDir(); }
  void SetInitialDir(const std::wstring& folder) override { OpenDialog1.SetInitialDir(folder); }

  TUserInterface& UserInterface() { return FUserInterface; }

private:
  // The shell's and the system's messages: drops, changed regional settings
  // and the end of the session.
  bool HandleMessage(TMessage& message) override;

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  // The events of the controls, the open dialog and the application, each
  // handed to its handler below.
  void ControlClick(TControl& sender) override;
  void ControlKeyPress(TControl& sender, wchar_t& key) override;
  void DialogShow(TOpenDialog& sender) override;
  void DialogClose(TOpenDialog& sender) override;
  void ApplicationShortCut(const MSG& message, bool& handled) override;
  void LabelReportClick();
  void LabeledEditFnKeyPress(wchar_t& key);
  void ButtonBrowseClick();
  void ButtonExecClick();
  void ButtonExitClick();
  void OpenDialog1Show();
  void OpenDialog1Close();
  void ApplicationEvents1ShortCut(const MSG& message, bool& handled);
  void WMDropFiles(TMessage& message);
  void WMSettingChange(TMessage& message);

  void ReadCommandLine();
  void OpenDialog1WndProc(TMessage& message);
  // Shows a file list of the intake in the box and converts it; an empty list
  // changes nothing.
  void TakeFileList(const std::wstring& fileList);
  // Hands a file list to the batch, unless one runs: then only a beep.
  void ConvertFileList(const std::wstring& fileList);
  bool RefusedDuringBatch() const;

  // The dialog window while the dialog is open: its every message goes to
  // OpenDialog1WndProc, which calls the window's own procedure.
  class TOpenDialog1Window final : public TWindowBinding {
  public:
    TOpenDialog1Window(HWND window, TFormMain& form) : TWindowBinding(window), FForm(form) {}

  private:
    bool HandleMessage(TMessage& message) override {
      FForm.OpenDialog1WndProc(message);
      return true;
    }

    TFormMain& FForm;
  };

  // A close request came while the batch that runs now: the program ends
  // when the batch has returned, and a later request changes nothing.
  bool FCloseRequested = false;

  HWND FOpenDialog1hWnd = nullptr;
  std::unique_ptr<TOpenDialog1Window> FNewOpenDialog1WndProc;
  std::uint8_t FOpenDialog1MoveFlag = 0;

  TFormTaskbarButton FTaskbarButton;
  TWindowUserInterface FUserInterface;
};

extern TFormMain* FormMain;

// True until the main window has been activated once.
extern bool FirstActivation;
// The file list of the last command-line or drop intake.
extern std::wstring FileList;

// "major.minor" of the executable's file version, the minor with two digits
// at least: 2.4.0.0 gives 2.04; without version information 65535.65535.
std::wstring GetVersionText();
// The same for the upper 32 bits of a file version.
std::wstring VersionText(std::uint32_t fileVersionMS);

// The names as one file list: each followed by ";", and the final ";" taken
// away as long as something is left.
std::wstring FileListOf(const std::vector<std::wstring>& names);

// A name whose extension is ".ini" in any letter case.
bool IsSettingsFile(const std::wstring& name);

// The arguments of a command line, the program's own path first: blanks and
// tabs separate them, double quotes group and are removed, and a backslash is
// an ordinary character ("D:\in\" stays D:\in\).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
