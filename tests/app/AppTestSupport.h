#pragma once
// Helpers of the window program's tests: dropped files and typed keys as the
// user and the system produce them (files and error boxes come from the
// engine's and the window layer's test helpers).

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestForms.h"

namespace fs = std::filesystem;

// A DROPFILES block of wide names, as the shell hands it over with WM_DROPFILES.
inline HGLOBAL DropBlock(const std::vector<std::wstring>& files) {
  std::wstring names;
  for (const std::wstring& file : files) names += file + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

inline void DropFiles(HWND window, const std::vector<std::wstring>& files) {
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock(files)), 0);
}

inline void TypeCharacter(HWND window, wchar_t character) { SendMessageW(window, WM_CHAR, character, 1); }

inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
