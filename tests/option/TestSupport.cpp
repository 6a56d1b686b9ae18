/*
 * Implements the test helpers: an APPDATA override that restores the old value, a UTF-16LE
 * encoder, a folder listing, and TTestWindow. TTestWindow wraps a real Win32 window, so its Top
 * and Left read the actual frame through GetWindowRect instead of stored fields.
 */
#include "TestSupport.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

// 32768 characters is enough for any environment value, so the value always fits. A length of 0 is
// taken to mean the variable was not set.
TAppDataOverride::TAppDataOverride(const std::wstring& folder) {
  std::vector<wchar_t> old(32768);
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", old.data(), static_cast<DWORD>(old.size()));
  FWasSet = length > 0;
  FOld.assign(old.data(), length);
  SetEnvironmentVariableW(L"APPDATA", folder.c_str());
}

// Passing nullptr deletes the variable, which puts back an APPDATA that was unset before.
TAppDataOverride::~TAppDataOverride() { SetEnvironmentVariableW(L"APPDATA", FWasSet ? FOld.c_str() : nullptr); }

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each character becomes its low byte followed by its high byte; for example, L'A' (0x41) becomes
// 41 00.
std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes;
  for (const wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Each name is followed by one space, in the order the directory iterator returns them.
std::wstring FolderListing(const std::wstring& folder) {
  std::wstring names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names += entry.path().filename().wstring() + L" ";
  return names;
}

namespace {

// The static local registers the class only once. If registration failed, the stored zero makes
// every later call throw as well.
const wchar_t* TestWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VantrelOptionTestWindow";
    return RegisterClassW(&windowClass);
  }();
  if (!atom) throw std::runtime_error("cannot register the test window class");
  return L"VantrelOptionTestWindow";
}

}  // namespace

// The coordinates are those of the outer frame. Without WS_VISIBLE the window is never shown.
TTestWindow::TTestWindow(int left, int top, int width, int height)
    : FHandle(CreateWindowExW(0, TestWindowClass(), L"Vantrel test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, left, top,
                              width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)),
      FInitialDir(L"C:\\start") {
  if (!FHandle) throw std::runtime_error("cannot create the test window");
}

TTestWindow::~TTestWindow() { DestroyWindow(FHandle); }

RECT TTestWindow::Frame() const {
  RECT frame;
  GetWindowRect(FHandle, &frame);
  return frame;
}

// SWP_NOSIZE keeps the current size, so only the position changes.
void TTestWindow::MoveTo(int left, int top) {
  SetWindowPos(FHandle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each setter reads the other coordinate from the current frame, so it stays where it is.
void TTestWindow::SetTop(int top) { MoveTo(Left(), top); }
void TTestWindow::SetLeft(int left) { MoveTo(left, Top()); }

// When FailInitialDir is set, both the getter and the setter throw.
std::wstring TTestWindow::InitialDir() const {
  if (FailInitialDir) throw std::runtime_error("initial folder unavailable");
  return FInitialDir;
}

void TTestWindow::SetInitialDir(const std::wstring& folder) {
  if (FailInitialDir) throw std::runtime_error("initial folder unavailable");
  FInitialDir = folder;
}
