// vantrel-path.exe: the installer's hand on the system PATH, which its own
// strings (1024 characters) cannot hold whole. Reads the value as stored,
// %SystemRoot% and the like unexpanded, changes one entry and writes it back
// with the type it had.
//   vantrel-path.exe add FOLDER      exit 0: appended; 1: there already
//   vantrel-path.exe remove FOLDER   exit 0: its last entry taken out; 1: none
// Exit 2: the PATH could not be read or written, or would grow past the
// 32,767 characters of an environment variable. A Windows program, so that
// the installer's ExecWait opens no console window.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t EnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// learn.microsoft.com, "Environment Variables": "The maximum size of a
// user-defined environment variable is 32,767 characters."
constexpr std::size_t MaxPathCharacters = 32767;

enum TExit { Changed = 0, Unchanged = 1, Failed = 2 };

struct TPathValue {
  std::wstring Text;
  DWORD Type = REG_EXPAND_SZ;  // of a PATH that is not there yet
};

// The value as stored; nullopt when it cannot be read or is no text.
std::optional<TPathValue> ReadPath(HKEY key) {
  TPathValue value;
  std::vector<BYTE> bytes(4096);
  for (;;) {
    DWORD size = static_cast<DWORD>(bytes.size());
    const LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &value.Type, bytes.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return TPathValue{};
    if (status == ERROR_MORE_DATA) {
      bytes.resize(size + sizeof(wchar_t));
      continue;
    }
    if (status != ERROR_SUCCESS || (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ)) return std::nullopt;
    value.Text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
    // Stored with its terminating NUL, or now and then without.
    while (!value.Text.empty() && value.Text.back() == L'\0') value.Text.pop_back();
    return value;
  }
}

bool WritePath(HKEY key, const TPathValue& value) {
  if (value.Text.empty()) return RegDeleteValueW(key, L"Path") == ERROR_SUCCESS;
  const auto size = static_cast<DWORD>((value.Text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, L"Path", 0, value.Type, reinterpret_cast<const BYTE*>(value.Text.c_str()), size) ==
         ERROR_SUCCESS;
}

bool SameEntry(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Where the last entry equal to folder starts, or npos.
std::size_t FindLastEntry(const std::wstring& path, const std::wstring& folder) {
  std::size_t found = std::wstring::npos;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find(L';', start), path.size());
    if (SameEntry(std::wstring_view(path).substr(start, end - start), folder)) found = start;
    if (end == path.size()) return found;
    start = end + 1;
  }
}

TExit Add(TPathValue& value, const std::wstring& folder) {
  if (FindLastEntry(value.Text, folder) != std::wstring::npos) return Unchanged;
  value.Text += value.Text.empty() ? folder : L";" + folder;
  return value.Text.size() < MaxPathCharacters ? Changed : Failed;
}

// The entry goes with the separator that Add put before it; the rest stays
// as it was, byte for byte.
TExit Remove(TPathValue& value, const std::wstring& folder) {
  if (value.Text.empty()) return Unchanged;
  const std::size_t start = FindLastEntry(value.Text, folder);
  if (start == std::wstring::npos) return Unchanged;
  if (start > 0)
    value.Text.erase(start - 1, folder.size() + 1);
  else
    value.Text.erase(0, std::min(folder.size() + 1, value.Text.size()));
  return Changed;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 3 || arguments[2][0] == L'\0') return Failed;
  const std::wstring action = arguments[1];
  const std::wstring folder = arguments[2];
  if (action != L"add" && action != L"remove") return Failed;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EnvironmentKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return Failed;
  TExit exit = Failed;
  if (std::optional<TPathValue> value = ReadPath(key)) {
    exit = action == L"add" ? Add(*value, folder) : Remove(*value, folder);
    if (exit == Changed && !WritePath(key, *value)) exit = Failed;
  }
  RegCloseKey(key);
  return exit;
}
