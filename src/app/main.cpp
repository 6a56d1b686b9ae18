#include "main.h"

#include <shellapi.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "Application.h"
#include "BatchSettings.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "Report.h"
#include "ReportAccount.h"
#include "WorkArea.h"
#include "output/CommitGate.h"
#include "system/FileNames.h"
#include "system/UserLocale.h"

TFormMain* FormMain = nullptr;
bool FirstActivation = true;
std::wstring FileList;

namespace {

std::vector<std::wstring> CommandLineArguments() {
  std::vector<std::wstring> arguments = SplitCommandLine(GetCommandLineW());
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

// The full path of a name against the current folder as it is now, so that the
// name means the same file whatever the folder later becomes.
std::wstring FullPath(const std::wstring& name) {
  std::wstring path(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  if (path.empty()) return name;
  path.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr));
  return path;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

TFormMain::TFormMain()
    : TForm({.ClientWidth = 648, .ClientHeight = 98, .BorderStyle = TBorderStyle::Single, .Charset = ANSI_CHARSET}),
      StatusBar1(*this, {.Height = 19}),
      LabeledEditFn(*this, {.Left = 72, .Top = 15, .Width = 550, .Height = 21, .Caption = L"File name", .TabOrder = 0}),
      ButtonBrowse(*this, {.Left = 72, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Browse", .TabOrder = 1}),
      ButtonExec(*this, {.Left = 480, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Convert", .TabOrder = 2}),
      ButtonExit(*this, {.Left = 557, .Top = 45, .Width = 65, .Height = 25, .Caption = L"Exit", .TabOrder = 3}),
      // Last in the Tab sequence, after Exit.
      OpenDialog1(*this),
      LabelReport(
          *this,
          {.Left = 416, .Top = 57, .Width = 33, .Height = 13, .Caption = L"Report", .TabOrder = 4, .Cursor = IDC_HAND}),
      FTaskbarButton(*this),
      FUserInterface(StatusBar1, FTaskbarButton) {
  OpenDialog1.SetFilter(L"NMEA file (*.nmea, *.nme, *.txt)|*.nmea;*.nme;*.txt|All file (*.*)|*.*");
  SettingsWindow = this;
  FinishCreation();
}

TFormMain::~TFormMain() {
  if (SettingsWindow == this) SettingsWindow = nullptr;
}

bool TFormMain::HandleMessage(TMessage& message) {
  switch (message.Msg) {
  case WM_DROPFILES:
    WMDropFiles(message);
    return true;
  case WM_SETTINGCHANGE:
    WMSettingChange(message);
    break;
  // Asked, the session may still go on (another program refuses, the user
  // cancels), so the query only saves the settings; the batch stops at
  // WM_ENDSESSION with TRUE (learn.microsoft.com, Restart Manager,
  // "Guidelines for Applications": shut down only on WM_ENDSESSION).
  // Windows may end the process once that has returned, so it returns only
  // when no output is being put in place (CommitGate.h).
  case WM_QUERYENDSESSION:
    SaveOptions();
    message.Result = TRUE;
    return true;
  case WM_ENDSESSION:
    if (message.WParam) StopAndWaitForCommits(AbortRequested, SessionEndWait);
    message.Result = 0;
    return true;
  }
  return TForm::HandleMessage(message);
}

void TFormMain::FormCreate() {
  SetText(L"Vantrel  Ver" + GetVersionText());
  IniFileName = GetIniFileName();
  SetConstraints({.MaxWidth = Width(), .MaxHeight = Height()});
}

void TFormMain::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;
  ReadCommandLine();
  AcceptDroppedFiles();
}

void TFormMain::ControlClick(TControl& sender) {
  if (&sender == &LabelReport)
    LabelReportClick();
  else if (&sender == &ButtonBrowse)
    ButtonBrowseClick();
  else if (&sender == &ButtonExec)
    ButtonExecClick();
  else if (&sender == &ButtonExit)
    ButtonExitClick();
}

void TFormMain::ControlKeyPress(TControl& sender, wchar_t& key) {
  if (&sender == &LabeledEditFn) LabeledEditFnKeyPress(key);
}

void TFormMain::DialogShow(TOpenDialog& sender) {
  if (&sender == &OpenDialog1) OpenDialog1Show();
}

void TFormMain::DialogClose(TOpenDialog& sender) {
  if (&sender == &OpenDialog1) OpenDialog1Close();
}

void TFormMain::ApplicationShortCut(const MSG& message, bool& handled) { ApplicationEvents1ShortCut(message, handled); }

void TFormMain::ReadCommandLine() {
  const std::vector<std::wstring> arguments = CommandLineArguments();

  // A settings file named here becomes the one in use, in turn, without a
  // save first: the start values are no settings. When one cannot be settled,
  // the file settled at creation is loaded instead.
  const std::wstring settledAtCreation = IniFileName;
  bool loaded = false;
  try {
    for (const std::wstring& argument : arguments)
      if (IsSettingsFile(argument)) {
        IniFileName = WritableIniFileName(FullPath(argument));
        LoadOptions();
        loaded = true;
      }
  } catch (...) {
    IniFileName = settledAtCreation;
    loaded = false;
    Application.HandleException();
  }
  if (!loaded) LoadOptions();

  std::vector<std::wstring> files;
  for (const std::wstring& argument : arguments)
    if (!IsSettingsFile(argument)) files.push_back(argument);
  FileList = FileListOf(files);
  TakeFileList(FileList);
}

void TFormMain::WMDropFiles(TMessage& message) {
  const auto drop = reinterpret_cast<HDROP>(message.WParam);
  // The drop is finished in every case, also when a settings file fails.
  const std::unique_ptr<std::remove_pointer_t<HDROP>, decltype(&DragFinish)> finisher(drop, DragFinish);
  message.Result = 0;
  // Files are taken only once the command line has been read.
  if (FirstActivation || RefusedDuringBatch()) return;

  // A drop that stops at a settings file leaves no list behind.
  FileList.clear();
  std::vector<std::wstring> files;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    // Asked for its real length, a long name is read whole, never cut short
    // into another path.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
    if (IsSettingsFile(path)) {
      SaveOptions();
      IniFileName = WritableIniFileName(FullPath(path));
      LoadOptions();
    } else {
      files.push_back(std::move(path));
    }
  }
  FileList = FileListOf(files);
  TakeFileList(FileList);
}

void TFormMain::ButtonBrowseClick() {
  if (RefusedDuringBatch()) return;
  OpenDialog1.SetFileName(std::wstring());
  if (!OpenDialog1.Execute()) return;
  const std::vector<std::wstring> selected = OpenDialog1.Files();
  OpenDialog1.SetInitialDir(ExtractFilePath(OpenDialog1.FileName(), ShellSeparators));
  TakeFileList(FileListOf(selected));
}

void TFormMain::LabeledEditFnKeyPress(wchar_t& key) {
  if (key != L'\r') return;
  key = 0;
  ConvertFileList(LabeledEditFn.Text());
}

void TFormMain::ButtonExecClick() { ConvertFileList(LabeledEditFn.Text()); }

void TFormMain::ButtonExitClick() { Close(); }

void TFormMain::LabelReportClick() {
  if (FormReport->Visible())
    FormReport->Close();
  else
    FormReport->ShowReport(TActivation::Activate);
}

void TFormMain::FormCloseQuery(bool&) {
  // A close request (Exit, the close box, Alt+F4) saves the settings now; a
  // running batch goes on, Esc still stops it, and the program ends when it
  // has returned.
  if (FCloseRequested) return;
  FCloseRequested = IsBatchRunning();
  Application.ProcessMessages();
  SaveOptions();
}

void TFormMain::ApplicationEvents1ShortCut(const MSG& message, bool&) {
  if (message.wParam == VK_ESCAPE) AbortRequested = true;
}

void TFormMain::WMSettingChange(TMessage&) { DecimalSeparator = UserDecimalSeparator(); }

void TFormMain::TakeFileList(const std::wstring& fileList) {
  if (fileList.empty()) return;
  LabeledEditFn.SetText(fileList);
  ConvertFileList(fileList);
}

void TFormMain::ConvertFileList(const std::wstring& fileList) {
  if (RefusedDuringBatch()) return;
  if (AccountInReport)
    ConvertFiles(FUserInterface, fileList, ConvertFileWithAccount);
  else
    ConvertFiles(FUserInterface, fileList);
  FCloseRequested = false;
}

bool TFormMain::RefusedDuringBatch() const {
  // One batch at a time: the scanner's state exists once.
  if (!IsBatchRunning()) return false;
  MessageBeep(MB_ICONWARNING);
  return true;
}

void TFormMain::OpenDialog1Show() {
  FOpenDialog1hWnd = OpenDialog1.OldStyleDialog() ? OpenDialog1.Handle() : GetParent(OpenDialog1.Handle());
  FOpenDialog1MoveFlag = 3;
  FNewOpenDialog1WndProc = std::make_unique<TOpenDialog1Window>(FOpenDialog1hWnd, *this);
}

void TFormMain::OpenDialog1WndProc(TMessage& message) {
  // The first placements of the dialog window are centred over this window
  // and kept in its monitor's work area; later moves are the user's.
  if (message.Msg == WM_WINDOWPOSCHANGING && FOpenDialog1MoveFlag > 0) {
    auto& position = *reinterpret_cast<WINDOWPOS*>(message.LParam);
    position.flags &= ~SWP_NOMOVE;
    --FOpenDialog1MoveFlag;
    const RECT work = GetWorkArea(Handle());
    RECT main;
    RECT dialog;
    GetWindowRect(Handle(), &main);
    GetWindowRect(FOpenDialog1hWnd, &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    int x = 0;
    int y = 0;
    CentreIn(main, width, height, x, y);
    // Each axis towards its far edge last: a dialog larger than the work area
    // keeps its OK and Cancel buttons, at its bottom right, on the screen.
    ClampToWorkArea(work, width, height,
                    {TWorkAreaEdge::Top, TWorkAreaEdge::Bottom, TWorkAreaEdge::Left, TWorkAreaEdge::Right}, x, y);
    position.x = x;
    position.y = y;
  }
  FNewOpenDialog1WndProc->CallDefault(message);
}

void TFormMain::OpenDialog1Close() {
  FNewOpenDialog1WndProc.reset();
  FOpenDialog1hWnd = nullptr;
}

std::wstring VersionText(std::uint32_t fileVersionMS) {
  std::wstring minor = std::to_wstring(fileVersionMS & 0xFFFF);
  while (minor.size() < 2) minor.insert(0, L"0");
  return std::to_wstring(fileVersionMS >> 16) + L'.' + minor;
}

std::wstring GetVersionText() {
  std::uint32_t fileVersionMS = 0xFFFFFFFF;
  const std::wstring path = ExecutablePath();
  DWORD ignored = 0;
  std::vector<BYTE> information(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!information.empty() &&
      GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(information.size()), information.data()) &&
      VerQueryValueW(information.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
      length >= sizeof(VS_FIXEDFILEINFO))
    fileVersionMS = fixed->dwFileVersionMS;
  return VersionText(fileVersionMS);
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
  std::vector<std::wstring> arguments;
  std::size_t at = 0;
  for (;;) {
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    if (at == commandLine.size()) return arguments;
    std::wstring argument;
    for (bool quoted = false; at < commandLine.size() && (quoted || !IsBlank(commandLine[at])); ++at) {
      if (commandLine[at] == L'"')
        quoted = !quoted;
      else
        argument += commandLine[at];
    }
    arguments.push_back(std::move(argument));
  }
}

std::wstring FileListOf(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L';';
  if (list.size() > 1) list.pop_back();
  return list;
}

bool IsSettingsFile(const std::wstring& name) {
  std::wstring extension = ExtractFileExt(name);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return extension == L".ini";
}
