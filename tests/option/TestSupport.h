#pragma once
// What the settings tests need beside the engine tests' files (TestFiles.h):
// another APPDATA, settings text as UTF-16LE, folder listings and a real
// top-level window.

#include <windows.h>

#include <string>

#include "TestFiles.h"
#include "option.h"

// Points APPDATA somewhere else for the lifetime of the object.
class TAppDataOverride {
public:
  explicit TAppDataOverride(const std::wstring& folder);
  ~TAppDataOverride();
  TAppDataOverride(const TAppDataOverride&) = delete;
  TAppDataOverride& operator=(const TAppDataOverride&) = delete;

private:
  std::wstring FOld;
  bool FWasSet;
};

bool PathExists(const std::wstring& path);
// UTF-16LE, as the settings file holds text after its mark.
std::string Utf16Bytes(const std::wstring& text);
// The names in a folder, "." and ".." left out.
std::wstring FolderListing(const std::wstring& folder);

// A hidden top-level window; its size is the outer frame's.
class TTestWindow : public TSettingsWindow {
public:
  TTestWindow(int left, int top, int width, int height);
  ~TTestWindow();
  TTestWindow(const TTestWindow&) = delete;
  TTestWindow& operator=(const TTestWindow&) = delete;

  HWND Handle() const override { return FHandle; }
  int Top() const override { return Frame().top; }
  void SetTop(int top) override;
  int Left() const override { return Frame().left; }
  void SetLeft(int left) override;
  int Width() const override { return Frame().right - Frame().left; }
  int Height() const override { return Frame().bottom - Frame().top; }
  std::wstring InitialDir() const override;
  void SetInitialDir(const std::wstring& folder) override;

  // Makes the dialog's folder fail as a property that raises would.
  bool FailInitialDir = false;

private:
  RECT Frame() const;
  void MoveTo(int left, int top);
  HWND FHandle;
  std::wstring FInitialDir;
};
