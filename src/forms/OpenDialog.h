#pragma once
// The file-open dialog: Explorer style with a hook, several files at once.

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WindowBinding.h"

// A folder as the dialog keeps it: without a final "\" unless a ":" stands
// before it (C:\logs\ becomes C:\logs, C:\ stays C:\).
std::wstring WithoutFinalBackslash(std::wstring_view folder);

// The full paths in a file-name buffer as the dialog fills it: one full path,
// or with several files the folder and the names, in the Explorer style each
// followed by NUL and a second NUL at the end, in the old style separated by
// blanks. `fileOffset` is where the (first) name starts.
std::vector<std::wstring> SelectedFiles(const wchar_t* buffer, WORD fileOffset, bool oldStyle);

class TForm;

// Its window raises the owner form's DialogShow and DialogClose.
class TOpenDialog {
public:
  explicit TOpenDialog(TForm& owner) : FOwner(owner) {}
  TOpenDialog(const TOpenDialog&) = delete;
  TOpenDialog& operator=(const TOpenDialog&) = delete;

  // "Name|patterns|Name|patterns"; the first entry is selected.
  const std::wstring& Filter() const { return FFilter; }
  void SetFilter(std::wstring filter) { FFilter = std::move(filter); }

  const std::wstring& InitialDir() const { return FInitialDir; }
  void SetInitialDir(std::wstring_view folder) { FInitialDir = WithoutFinalBackslash(folder); }

  // The name the dialog opens with; after Execute, the first selected file.
  const std::wstring& FileName() const { return FFileName; }
  void SetFileName(std::wstring fileName) { FFileName = std::move(fileName); }
  // All selected files of the last Execute, full paths in the dialog's order.
  const std::vector<std::wstring>& Files() const { return FFiles; }

  // The old-style dialog instead of the Explorer style.
  bool OldStyleDialog() const { return FOldStyleDialog; }
  void SetOldStyleDialog(bool oldStyle) { FOldStyleDialog = oldStyle; }

  // Runs the dialog modally: true when the user chose files, false when he
  // cancelled or the dialog failed. Throws Exception when the names of the
  // selected files do not fit the buffer. The current folder, which the
  // dialog changes while the user browses, is the same afterwards, so that
  // no browsed volume stays in use.
  bool Execute();

  // While the dialog runs: the hook's window. In the Explorer style that is a
  // child of the dialog window (its GetParent); in the old style the dialog
  // window itself. 0 while no dialog runs.
  HWND Handle() const { return FHandle; }

private:
  // The hook's window while the dialog runs; its end is the dialog's close.
  class THookWindow final : public TWindowBinding {
  public:
    THookWindow(HWND hwnd, TOpenDialog& dialog) : TWindowBinding(hwnd), FDialog(dialog) {}

  private:
    bool HandleMessage(TMessage& message) override;

    TOpenDialog& FDialog;
  };

  static UINT_PTR CALLBACK HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  TForm& FOwner;
  std::wstring FFilter;
  std::wstring FInitialDir;
  std::wstring FFileName;
  std::vector<std::wstring> FFiles;
  bool FOldStyleDialog = false;
  HWND FHandle = nullptr;
  // The hook cannot tell its dialog later; the binding carries it along.
  std::unique_ptr<THookWindow> FHookBinding;
};
