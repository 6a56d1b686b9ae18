#pragma once
// Temporary folders, raw file bytes and a real top-level window for the
// settings tests.

#include <windows.h>

#include <string>

#include "option.h"

// An empty folder of its own under the temporary folder, removed afterwards.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // With the trailing backslash.
  const std::wstring& Path() const { return FPath; }

private:
  std::wstring FPath;
};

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
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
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
