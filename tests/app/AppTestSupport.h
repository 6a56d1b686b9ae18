#pragma once
// Helpers of the window program's tests: files in a fresh folder, dropped
// files, keys and error boxes as the user and the system produce them.

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Application.h"

namespace fs = std::filesystem;

struct TShownBox {
  std::wstring Text;
  std::wstring Caption;
  UINT Type;
};

inline std::vector<TShownBox>& ShownBoxes() {
  static std::vector<TShownBox> boxes;
  return boxes;
}

inline void RecordErrorBoxes() {
  Application.SetTitle(L"Vantrel");
  Application.SetMessageBoxFunction([](HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    ShownBoxes().push_back({text, caption, type});
    return IDOK;
  });
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TTempFolder {
public:
  TTempFolder() {
    std::random_device random;
    do FPath = fs::temp_directory_path() / ("vantrel-app-" + std::to_string(random()));
    while (fs::exists(FPath));
    fs::create_directories(FPath);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  fs::path operator/(const std::string& name) const { return FPath / name; }
  const fs::path& Path() const { return FPath; }

private:
  fs::path FPath;
};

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

inline void PostKeyDown(HWND window, UINT key) {
  PostMessageW(window, WM_KEYDOWN, key, 1 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16));
}

inline void TypeCharacter(HWND window, wchar_t character) { SendMessageW(window, WM_CHAR, character, 1); }

inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
