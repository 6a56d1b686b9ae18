#include "OpenDialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "Application.h"
#include "Exception.h"
#include "Form.h"

namespace {

// Far more than any selection needs; a selection that still does not fit is
// refused with an error, never cut short.
constexpr DWORD FileNameBufferLength = 1 << 17;

std::wstring CurrentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

// Puts the current folder back however the dialog ends (the option that asks
// the dialog itself to do so does nothing for an open dialog).
class TCurrentFolderKeeper {
public:
  TCurrentFolderKeeper() : FFolder(CurrentFolder()) {}
  ~TCurrentFolderKeeper() {
    if (!FFolder.empty()) SetCurrentDirectoryW(FFolder.c_str());
  }
  TCurrentFolderKeeper(const TCurrentFolderKeeper&) = delete;
  TCurrentFolderKeeper& operator=(const TCurrentFolderKeeper&) = delete;

private:
  std::wstring FFolder;
};

std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path.append(name);
}

}  // namespace

std::wstring WithoutFinalBackslash(std::wstring_view folder) {
  if (!folder.empty() && folder.back() == L'\\' && !(folder.size() >= 2 && folder[folder.size() - 2] == L':'))
    folder.remove_suffix(1);
  return std::wstring(folder);
}

std::vector<std::wstring> SelectedFiles(const wchar_t* buffer, WORD fileOffset, bool oldStyle) {
  const wchar_t separator = oldStyle ? L' ' : L'\0';
  if (fileOffset == 0 || buffer[fileOffset - 1] != separator) return {buffer};
  const std::wstring folder(buffer, fileOffset - 1);
  std::vector<std::wstring> files;
  for (const wchar_t* name = buffer + fileOffset; *name;) {
    const wchar_t* end = std::find(name, name + wcslen(name), separator);
    files.push_back(JoinPath(folder, {name, static_cast<size_t>(end - name)}));
    if (*end == L'\0' && separator != L'\0') break;
    name = end + 1;
  }
  return files;
}

bool TOpenDialog::Execute() {
  std::vector<wchar_t> buffer(FileNameBufferLength, L'\0');
  FFileName.copy(buffer.data(), buffer.size() - 1);
  std::wstring filter = FFilter;
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter += L'\0';  // the list ends with two NULs, the second from c_str()

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Application.DialogOwner();
  dialog.lpstrFilter = FFilter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = FileNameBufferLength;
  dialog.lpstrInitialDir = FInitialDir.empty() ? nullptr : FInitialDir.c_str();
  dialog.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING |
                 (FOldStyleDialog ? 0 : OFN_EXPLORER);
  dialog.lCustData = reinterpret_cast<LPARAM>(this);
  dialog.lpfnHook = HookProc;

  BOOL chosen = FALSE;
  {
    const TCurrentFolderKeeper keeper;
    chosen = GetOpenFileNameW(&dialog);
  }
  FHandle = nullptr;
  FHookBinding.reset();
  if (!chosen) {
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
      throw Exception(L"The names of the selected files are too long, select fewer files");
    return false;
  }
  FFiles = SelectedFiles(buffer.data(), dialog.nFileOffset, FOldStyleDialog);
  FFileName = FFiles.front();
  return true;
}

UINT_PTR CALLBACK TOpenDialog::HookProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto& dialog = *reinterpret_cast<TOpenDialog*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
  dialog.FHandle = hwnd;
  try {
    dialog.FHookBinding = std::make_unique<THookWindow>(hwnd, dialog);
  } catch (...) {
    Application.HandleException();
  }
  Application.RaiseEvent([&dialog] { dialog.FOwner.RaiseDialogShow(dialog); });
  // The old-style dialog sets its focus only when its hook returns TRUE.
  return dialog.FOldStyleDialog;
}

bool TOpenDialog::THookWindow::HandleMessage(TMessage& message) {
  if (message.Msg == WM_DESTROY) {
    Application.RaiseEvent([this] { FDialog.FOwner.RaiseDialogClose(FDialog); });
    FDialog.FHandle = nullptr;
  }
  return false;
}
