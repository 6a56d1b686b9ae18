#include "OpenDialog.h"

#include <commctrl.h>
#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "Application.h"
#include "Exception.h"

namespace {

// Far more than any selection needs; a selection that still does not fit is
// refused with an error, never cut short.
constexpr DWORD FileNameBufferLength = 1 << 17;

std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\')
    path += L'\\';
  return path.append(name);
}

}  // namespace

std::wstring WithoutFinalBackslash(std::wstring_view folder) {
  if (!folder.empty() && folder.back() == L'\\' &&
      !(folder.size() >= 2 && folder[folder.size() - 2] == L':'))
    folder.remove_suffix(1);
  return std::wstring(folder);
}

std::vector<std::wstring> SelectedFiles(const wchar_t* buffer, WORD fileOffset, bool oldStyle) {
  const wchar_t separator = oldStyle ? L' ' : L'\0';
  if (fileOffset == 0 || buffer[fileOffset - 1] != separator)
    return {buffer};
  const std::wstring folder(buffer, fileOffset - 1);
  std::vector<std::wstring> files;
  for (const wchar_t* name = buffer + fileOffset; *name;) {
    const wchar_t* end = std::find(name, name + wcslen(name), separator);
    files.push_back(JoinPath(folder, {name, static_cast<size_t>(end - name)}));
    if (*end == L'\0' && separator != L'\0')
      break;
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

  const BOOL chosen = GetOpenFileNameW(&dialog);
  FHandle = nullptr;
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
  if (msg != WM_INITDIALOG)
    return FALSE;
  auto& dialog = *reinterpret_cast<TOpenDialog*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
  dialog.FHandle = hwnd;
  // The hook cannot tell its dialog later; the subclass carries it along.
  SetWindowSubclass(hwnd, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(&dialog));
  Application.RaiseEvent(dialog.OnShow);
  // The old-style dialog sets its focus only when its hook returns TRUE.
  return dialog.FOldStyleDialog;
}

LRESULT CALLBACK TOpenDialog::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR data) {
  auto& dialog = *reinterpret_cast<TOpenDialog*>(data);
  if (msg == WM_DESTROY) {
    Application.RaiseEvent(dialog.OnClose);
    dialog.FHandle = nullptr;
  } else if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SubclassProc, 0);
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}
