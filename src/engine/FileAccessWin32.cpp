#include "FileAccess.h"

#include <windows.h>

#include <algorithm>

namespace {

HANDLE ToHandle(TFileHandle file) { return reinterpret_cast<HANDLE>(file.Value); }

}  // namespace

std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size) {
  // Read access alone, so read-only files and loggers that share only reading
  // are cleaned too.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER fileSize;
  if (!GetFileSizeEx(handle, &fileSize)) {
    CloseHandle(handle);
    return std::nullopt;
  }
  size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return TFileHandle{reinterpret_cast<std::intptr_t>(handle)};
}

std::optional<std::size_t> ReadFileBlock(TFileHandle file, void* buffer, std::size_t count,
                                         unsigned long& errorCode) {
  DWORD delivered = 0;
  if (!ReadFile(ToHandle(file), buffer, static_cast<DWORD>(count), &delivered, nullptr)) {
    errorCode = GetLastError();
    return std::nullopt;
  }
  return delivered;
}

void CloseFile(TFileHandle& file) {
  if (file.IsOpen()) CloseHandle(ToHandle(file));
  file = TFileHandle{};
}

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// No sharing: while the input is open (sharing reading and writing only), this
// fails for the input itself under any of its names, as it does for a file
// that another program holds open or that is read-only.
bool MayReplace(const NativeString& path, bool& exists) {
  const HANDLE existing =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  exists = existing != INVALID_HANDLE_VALUE;
  if (!exists) return GetLastError() == ERROR_FILE_NOT_FOUND;
  CloseHandle(existing);
  return true;
}

// Beside the output, so that the move stays within one volume.
HANDLE CreateTemporary(const NativeString& path, NativeString& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        path + L".vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
    const HANDLE handle =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool WriteNewFile(const NativeString& path, TFileHandle, const std::vector<std::string>& pieces) {
  // A NUL would cut the name short and write some other file.
  bool exists = false;
  if (path.find(L'\0') != NativeString::npos || !MayReplace(path, exists)) return false;
  NativeString temporary;
  const HANDLE handle = CreateTemporary(path, temporary);
  if (handle == INVALID_HANDLE_VALUE) return false;

  bool written = true;
  for (const std::string& piece : pieces) written = written && WriteAll(handle, piece);
  // An earlier output is replaced only once the new one is on the disk; a
  // new output needs no such wait, since a crash then loses nothing the
  // input cannot give again.
  written = written && (!exists || FlushFileBuffers(handle));
  written = CloseHandle(handle) && written;
  written = written && MoveFileExW(temporary.c_str(), path.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!written) DeleteFileW(temporary.c_str());
  return written;
}

std::string_view OutputFilePreamble() {
  return GetACP() == CP_UTF8 ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}
