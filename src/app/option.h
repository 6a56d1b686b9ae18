#pragma once
// The settings: where the settings file lives, loading and saving the four
// settings, reading the switch of the report's accounts, and fitting the main window into the work area of a monitor.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "WorkArea.h"

// What the settings reach of the main window: its handle, the position
// (screen pixels) and size of its outer frame, and the open dialog's initial
// folder. The main window plugs itself into SettingsWindow before any load.
class TSettingsWindow {
public:
  virtual HWND Handle() const = 0;
  virtual int Top() const = 0;
  virtual void SetTop(int top) = 0;
  virtual int Left() const = 0;
  virtual void SetLeft(int left) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual std::wstring InitialDir() const = 0;
  virtual void SetInitialDir(const std::wstring& folder) = 0;

protected:
  ~TSettingsWindow() = default;
};

extern TSettingsWindow* SettingsWindow;

// Full path of the settings file in use; assign it only after the call that
// settles it has returned, so that a failure leaves it as it was.
extern std::wstring IniFileName;

// The full path of the running executable, however long.
std::wstring ExecutablePath();

// The executable's path with the extension ".ini", made writable.
std::wstring GetIniFileName();

// path itself when files can be created in its folder; otherwise the same
// name in %APPDATA%\<executable name>\, where a newer path is copied first.
// Throws Exception "Cannot create : " or "Cannot Copy : " with a path.
std::wstring WritableIniFileName(const std::wstring& path);

// Days since 1899-12-30 local time; 0 for a file whose times cannot be read,
// also one that another program holds open.
double LatestFileTime(const std::wstring& path);
// The later of the two times, creation winning a tie; 0 when one cannot be
// converted.
double LatestFileTime(const FILETIME& creation, const FILETIME& lastWrite) noexcept;
// Whole milliseconds of local time; 0 for a zero file time. Throws
// std::system_error for a time the platform cannot convert.
double FileTimeToLocalDateTime(const FILETIME& fileTime);

// "Account" in the settings file: 1 shows each file's account in the report
// window (ReportAccount.h). A load sets it from the file, absent meaning
// off; no save writes it, so it stays as the user typed it.
extern bool AccountInReport;

// Both drop every failure silently.
void LoadOptions();
void SaveOptions();

// A stored "MainTop" or "MainLeft" that stands for no position.
constexpr int NoPosition = 2147483647;

// An integer value as a hand-edited settings file may hold it: leading
// blanks, a sign, then decimal digits or hexadecimal ones after "$", "0x",
// "0X", "x" or "X", up to eight of those giving the 32 bits of two's
// complement. Anything else, or a decimal value beyond 32 bits signed, is none.
std::optional<int> IntegerFromText(std::wstring_view text);

// Replaces top and left by the position where the window comes up inside a
// work area; moves the window there first unless it centres it.
void FitFormPosition(TSettingsWindow& form, int& top, int& left);
// The clamping of FitFormPosition on a known work area and outer size; its
// centring is CentreIn (WorkArea.h).
void ClampPosition(const RECT& work, int width, int height, int& left, int& top);
