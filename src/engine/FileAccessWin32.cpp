#include "FileAccess.h"

#include <windows.h>

#include <algorithm>

namespace {

HANDLE ToHandle(TFileHandle file) { return reinterpret_cast<HANDLE>(file.Value); }

}  // namespace

std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size) {
  // Read access alone, so read-only files and loggers that share only reading
  // are cleaned too.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
