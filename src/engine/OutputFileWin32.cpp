#include "OutputFile.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

HANDLE ToHandle(TFileHandle file) { return reinterpret_cast<HANDLE>(file.Value); }

class THandle {
public:
  explicit THandle(HANDLE value = INVALID_HANDLE_VALUE) : FValue(value) {}
  THandle(THandle&& other) noexcept : FValue(other.FValue) { other.FValue = INVALID_HANDLE_VALUE; }
  THandle& operator=(THandle&& other) noexcept {
    std::swap(FValue, other.FValue);
    return *this;
  }
  ~THandle() { Close(); }

  HANDLE Get() const { return FValue; }
  bool IsOpen() const { return FValue != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool closed = !IsOpen() || CloseHandle(FValue);
    FValue = INVALID_HANDLE_VALUE;
    return closed;
  }

private:
  HANDLE FValue;
};

// A virus scanner, the search indexer or a synchronising client holds a new
// file for a moment: such errors are tried again for about half a second.
template <class TAttempt>
bool Retried(TAttempt attempt) {
  for (int round = 0;; ++round) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    const bool passing =
        error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    if (!passing || round == 10) {
      SetLastError(error);
      return false;
    }
    Sleep(50);
  }
}

// Replacing deletes the earlier output: waits while another program holds it
// without sharing that. (Wine's ReplaceFileW leaves a file behind each time
// it fails.)
bool MayDelete(const NativeString& path) {
  return Retried([&] {
    const THandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsOpen();
  });
}

// The \\?\ form, which the system takes beyond MAX_PATH characters.
NativeString LongPathForm(const NativeString& path) {
  if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\")) return path;
  std::vector<wchar_t> full(path.size() + MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      const NativeString absolute(full.data(), length);
      return absolute.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + absolute.substr(2) : L"\\\\?\\" + absolute;
    }
    full.resize(length);
  }
}

NativeString FolderOf(const NativeString& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == NativeString::npos ? NativeString() : path.substr(0, separator + 1);
}

bool SetDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// A short name of its own, so that it never makes a path too long that the
// output's path fits.
NativeString TemporaryName(int attempt) {
  return L"~vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
}

struct TTemporary {
  THandle File;
  NativeString Path;
  bool DeleteOnClose = false;  // the disposition is set: a killed run leaves no file
};

// Beside the output, so that the move stays within one volume. Marked for
// deletion at once where the system allows it.
bool CreateTemporaryBeside(const NativeString& output, TTemporary& temporary) {
  const NativeString folder = FolderOf(output);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.Path = LongPathForm(folder + TemporaryName(attempt));
    temporary.File = THandle(CreateFileW(temporary.Path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (temporary.File.IsOpen()) {
      temporary.DeleteOnClose = SetDeleteOnClose(temporary.File.Get(), true);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

// In the system's temporary folder; it is only read back, never renamed.
bool CreateSystemTemporary(TTemporary& temporary) {
  std::vector<wchar_t> folder(MAX_PATH + 1);
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length >= folder.size()) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.Path = LongPathForm(NativeString(folder.data(), length) + TemporaryName(attempt));
    temporary.File =
        THandle(CreateFileW(temporary.Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (temporary.File.IsOpen()) return true;
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

bool Rewind(HANDLE file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

class TWin32OutputFile final : public TOutputFile {
public:
  // Moved to path at the commit, replacing an earlier output or not.
  TWin32OutputFile(NativeString path, TTemporary temporary, bool replaces)
      : FPath(std::move(path)), FTemporary(std::move(temporary)), FReplaces(replaces) {}
  // Copied over the earlier output, open for writing, at the commit.
  TWin32OutputFile(TTemporary temporary, THandle existing)
      : FTemporary(std::move(temporary)), FExisting(std::move(existing)), FReplaces(true) {}

  ~TWin32OutputFile() override {
    const bool removed = FTemporary.DeleteOnClose && FTemporary.File.IsOpen();
    FTemporary.File.Close();
    if (!FCommitted && !removed) DeleteFileW(FTemporary.Path.c_str());
  }

  bool Write(std::string_view bytes) override { return WriteAll(FTemporary.File.Get(), bytes); }

  bool Commit() override {
    FCommitted = FExisting.IsOpen() ? CopyOverExisting() : PutInPlace();
    return FCommitted;
  }

private:
  // An earlier output is replaced only once the new one is on the disk; a
  // new output needs no such wait, since a crash then loses nothing the input
  // cannot give again.
  bool PutInPlace() {
    const HANDLE file = FTemporary.File.Get();
    const NativeString target = LongPathForm(FPath);
    if (FReplaces && (!FlushFileBuffers(file) || !MayDelete(target))) return false;
    // From here to the move a killed run would leave the temporary behind.
    if (FTemporary.DeleteOnClose && !SetDeleteOnClose(file, false)) return false;
    FTemporary.DeleteOnClose = false;
    if (!FTemporary.File.Close()) return false;
    // ReplaceFileW keeps the earlier output's attributes and security; where
    // it cannot, the plain move does the replacing.
    if (FReplaces && ReplaceFileW(target.c_str(), FTemporary.Path.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
      return true;
    return Retried([&] {
      return MoveFileExW(FTemporary.Path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    });
  }

  // The earlier output's name, attributes and links stay; its bytes are gone
  // once the truncation has happened, whatever follows.
  bool CopyOverExisting() {
    const HANDLE source = FTemporary.File.Get();
    const HANDLE target = FExisting.Get();
    if (!Rewind(source) || !Rewind(target) || !SetEndOfFile(target)) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
      DWORD count = 0;
      if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) return false;
      if (count == 0) break;
      if (!WriteAll(target, std::string_view(buffer.data(), count))) return false;
    }
    return FlushFileBuffers(target) && FExisting.Close();
  }

  NativeString FPath;
  TTemporary FTemporary;
  THandle FExisting;
  bool FReplaces;
  bool FCommitted = false;
};

bool IsSameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  // What cannot be told apart counts as the same, so the input is never at risk.
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second)) return true;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The file that an open handle reached once links were followed, so that a
// symbolic link at the output path keeps pointing at the new output; path
// itself where the system cannot tell.
NativeString FinalPath(HANDLE file, const NativeString& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    if (length < buffer.size()) return NativeString(buffer.data(), length);
    buffer.resize(length);
  }
}

DWORD LinkCount(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(file, &information) ? information.nNumberOfLinks : 1;
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input) {
  // A NUL would cut the name short and write some other file.
  if (path.find(L'\0') != NativeString::npos) return nullptr;
  const NativeString longPath = LongPathForm(path);

  // A folder or a read-only file is refused at once; what another program
  // holds for a moment is waited for. Sharing with every other opener, so
  // that the input (open for reading) is found by its identity.
  const DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return nullptr;
  THandle existing;
  const bool opened = Retried([&] {
    existing = THandle(CreateFileW(longPath.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    return existing.IsOpen();
  });
  if (!opened && GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
  if (existing.IsOpen() && input.IsOpen() && IsSameFile(existing.Get(), ToHandle(input))) return nullptr;

  // Other hard links to an earlier output see the new one, as an overwrite
  // in place would give them.
  TTemporary temporary;
  if (!existing.IsOpen() || LinkCount(existing.Get()) == 1) {
    const bool replaces = existing.IsOpen();
    const NativeString target = replaces ? FinalPath(existing.Get(), path) : path;
    if (CreateTemporaryBeside(target, temporary)) {
      existing.Close();
      return std::make_unique<TWin32OutputFile>(target, std::move(temporary), replaces);
    }
    // A folder in which no file may be created still lets an earlier output
    // be written over.
    const DWORD error = GetLastError();
    if (!existing.IsOpen() || (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT)) return nullptr;
  }
  if (!CreateSystemTemporary(temporary)) return nullptr;
  return std::make_unique<TWin32OutputFile>(std::move(temporary), std::move(existing));
}

std::string_view OutputFilePreamble() {
  return GetACP() == CP_UTF8 ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}
