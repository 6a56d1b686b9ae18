#include "option.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "BatchSettings.h"
#include "Exception.h"
#include "system/FileNames.h"

TSettingsWindow* SettingsWindow = nullptr;
std::wstring IniFileName;
bool AccountInReport = false;

namespace {

constexpr wchar_t Section[] = L"Option";

// Attributes of what a link points to, so a dangling link counts as missing.
DWORD TargetAttributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information);
  CloseHandle(handle);
  return known ? information.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = TargetAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = TargetAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the folder together with its missing parents.
bool ForceDirectories(std::wstring folder) {
  while (folder.size() > 1 && folder.back() == L'\\') folder.pop_back();
  if (DirectoryExists(folder)) return true;
  const std::wstring parent = ExtractFilePath(folder, ShellSeparators);
  if (!parent.empty() && parent != folder && !ForceDirectories(parent)) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || DirectoryExists(folder);
}

std::wstring EnvironmentVariable(const wchar_t* name) {
  std::vector<wchar_t> buffer(GetEnvironmentVariableW(name, nullptr, 0));
  while (!buffer.empty()) {
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length);  // the value grew in between
  }
  return {};
}

// With the unique number 0 the platform creates the file it names, which
// proves that files can be created in the folder.
bool ProbeFolder(const std::wstring& folder) {
  // Wine writes past a short buffer for a long folder path.
  std::vector<wchar_t> name(folder.size() + 32768);
  if (!GetTempFileNameW(folder.c_str(), L"$$$", 0, name.data())) return false;
  // Wine names a file it could not create in a read-only folder.
  if (!FileExists(name.data())) return false;
  DeleteFileW(name.data());
  return true;
}

// A settings file beside a program on a CD or a locked share is read-only;
// its copy must take the saves.
bool CopyWritable(const std::wstring& source, const std::wstring& target) {
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (!(attributes & FILE_ATTRIBUTE_READONLY) ||
          SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY));
}

std::wstring PerUserFolder() {
  return EnvironmentVariable(L"APPDATA") + L'\\' +
         ChangeFileExt(ExtractFileName(ExecutablePath(), ShellSeparators), L"", ShellSeparators) + L'\\';
}

// The only way a load creates the file: the byte-order mark alone, so that the
// private-profile functions keep it UTF-16LE.
bool CreateMarkedFile(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  static constexpr unsigned char mark[] = {0xFF, 0xFE};
  DWORD written = 0;
  const bool complete = WriteFile(handle, mark, sizeof mark, &written, nullptr) && written == sizeof mark;
  return CloseHandle(handle) && complete;
}

// The INI accessor over the private-profile functions, opened and released
// within one load or save.
class TIniFile {
public:
  explicit TIniFile(std::wstring fileName) : FFileName(std::move(fileName)) {}
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;
  // Flushes the platform's buffered profile writes.
  ~TIniFile() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, FFileName.c_str()); }

  // Longer values come back cut to the buffer less its terminator.
  std::wstring ReadString(const wchar_t* key, const std::wstring& fallback) const {
    std::vector<wchar_t> buffer(2048);
    const DWORD length = GetPrivateProfileStringW(Section, key, fallback.c_str(), buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), FFileName.c_str());
    return std::wstring(buffer.data(), length);
  }

  int ReadInteger(const wchar_t* key, int fallback) const {
    return IntegerFromText(ReadString(key, L"")).value_or(fallback);
  }

  bool WriteString(const wchar_t* key, const std::wstring& value) {
    return WritePrivateProfileStringW(Section, key, value.c_str(), FFileName.c_str());
  }

  bool WriteInteger(const wchar_t* key, int value) { return WriteString(key, std::to_wstring(value)); }

private:
  std::wstring FFileName;
};

TSettingsWindow& RegisteredWindow() {
  if (!SettingsWindow) throw std::logic_error("no settings window");
  return *SettingsWindow;
}

// Each step stays applied when a later one fails.
void LoadSteps() {
  if (IniFileName.empty()) return;
  if (!FileExists(IniFileName) && !CreateMarkedFile(IniFileName)) return;
  const TIniFile ini(IniFileName);
  Postfix = ini.ReadString(L"Postfix", NativeString(DefaultPostfix));
  // A settings file passes from hand to hand: a postfix that would lead an
  // output out of its input's folder (or into a stream) counts as absent.
  if (Postfix.empty() || FindForbiddenNameCharacter(Postfix)) Postfix = DefaultPostfix;
  TSettingsWindow& form = RegisteredWindow();
  form.SetInitialDir(ini.ReadString(L"InitialDir", form.InitialDir()));
  int top = ini.ReadInteger(L"MainTop", NoPosition);
  int left = ini.ReadInteger(L"MainLeft", NoPosition);
  FitFormPosition(form, top, left);
  form.SetTop(top);
  form.SetLeft(left);
  AccountInReport = ini.ReadInteger(L"Account", 0) == 1;
}

// A failed write leaves the keys after it as they were in the file.
void SaveSteps() {
  if (IniFileName.empty()) return;
  TIniFile ini(IniFileName);
  if (!ini.WriteString(L"Postfix", Postfix)) return;
  const TSettingsWindow& form = RegisteredWindow();
  if (!ini.WriteString(L"InitialDir", form.InitialDir())) return;
  if (!ini.WriteInteger(L"MainTop", form.Top())) return;
  ini.WriteInteger(L"MainLeft", form.Left());
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

std::wstring ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring GetIniFileName() { return WritableIniFileName(ChangeFileExt(ExecutablePath(), L".ini", ShellSeparators)); }

std::wstring WritableIniFileName(const std::wstring& path) {
  if (ProbeFolder(ExtractFilePath(path, ShellSeparators))) return path;

  const std::wstring folder = PerUserFolder();
  if (!ForceDirectories(folder)) throw Exception(L"Cannot create : " + folder);
  const std::wstring target = folder + ExtractFileName(path, ShellSeparators);
  if (FileExists(path)) {
    const double source = LatestFileTime(path);
    if (source > LatestFileTime(target) && !CopyWritable(path, target)) throw Exception(L"Cannot Copy : " + target);
  }
  return target;
}

double LatestFileTime(const std::wstring& path) {
  // No sharing: a file that another program holds open counts 0.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  FILETIME creation, lastAccess, lastWrite;
  const bool known = GetFileTime(handle, &creation, &lastAccess, &lastWrite);
  CloseHandle(handle);
  return known ? LatestFileTime(creation, lastWrite) : 0;
}

double LatestFileTime(const FILETIME& creation, const FILETIME& lastWrite) noexcept {
  try {
    const double c = FileTimeToLocalDateTime(creation);
    const double w = FileTimeToLocalDateTime(lastWrite);
    return w > c ? w : c;
  } catch (...) {
    return 0;
  }
}

double FileTimeToLocalDateTime(const FILETIME& fileTime) {
  if (fileTime.dwLowDateTime == 0 && fileTime.dwHighDateTime == 0) return 0;
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&fileTime, &local) || !FileTimeToSystemTime(&local, &fields))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category());

  using namespace std::chrono;
  constexpr int DaysFrom1899To1970 = 25569;
  const int day = (sys_days{year{fields.wYear} / fields.wMonth / fields.wDay}.time_since_epoch().count()) +
                  DaysFrom1899To1970;
  const int milliseconds = ((fields.wHour * 60 + fields.wMinute) * 60 + fields.wSecond) * 1000 + fields.wMilliseconds;
  return day + milliseconds / 86400000.0;
}

void LoadOptions() {
  try {
    LoadSteps();
  } catch (...) {
    // Settings problems never stop the program or show a message.
  }
}

void SaveOptions() {
  try {
    SaveSteps();
  } catch (...) {
    // Dropped, as in LoadOptions.
  }
}

std::optional<int> IntegerFromText(std::wstring_view text) {
  while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == L'-';
  if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);

  int base = 10;
  for (const std::wstring_view prefix : {L"$", L"0x", L"0X", L"x", L"X"}) {
    if (text.starts_with(prefix)) {
      base = 16;
      text.remove_prefix(prefix.size());
      break;
    }
  }
  if (text.empty()) return std::nullopt;

  // Hexadecimal digits are the 32 bits themselves: $FFFFFF9C is -100.
  const long long limit = base == 16 ? 0xFFFFFFFFLL : negative ? 2147483648LL : 2147483647LL;
  long long magnitude = 0;
  for (const wchar_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

void FitFormPosition(TSettingsWindow& form, int& top, int& left) {
  RECT work;
  if (top == NoPosition || left == NoPosition) {
    work = GetWorkArea(form.Handle());
    CentreIn(work, form.Width(), form.Height(), left, top);
  } else {
    // The monitor that will hold the window is the one at the stored position.
    form.SetTop(top);
    form.SetLeft(left);
    work = GetWorkArea(form.Handle());
  }
  ClampPosition(work, form.Width(), form.Height(), left, top);
}

// Right and top edges last: a main window larger than the work area ends
// with its right and top edges on the work area's, so that its caption and
// the Convert and Exit buttons, at its right, stay on the screen.
void ClampPosition(const RECT& work, int width, int height, int& left, int& top) {
  ClampToWorkArea(work, width, height,
                  {TWorkAreaEdge::Left, TWorkAreaEdge::Bottom, TWorkAreaEdge::Right, TWorkAreaEdge::Top}, left, top);
}
