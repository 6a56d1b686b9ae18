#include "OutputFile.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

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

class TWin32OutputFile final : public TOutputFile {
public:
  TWin32OutputFile(NativeString path, NativeString temporary, HANDLE handle, bool replaces)
      : FPath(std::move(path)), FTemporary(std::move(temporary)), FHandle(handle), FReplaces(replaces) {}

  ~TWin32OutputFile() override {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    if (!FCommitted) DeleteFileW(FTemporary.c_str());
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD done = 0;
      if (!WriteFile(FHandle, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
      bytes.remove_prefix(done);
    }
    return true;
  }

  bool Commit() override {
    // An earlier output is replaced only once the new one is on the disk; a
    // new output needs no such wait, since a crash then loses nothing the
    // input cannot give again.
    bool written = !FReplaces || FlushFileBuffers(FHandle);
    written = CloseHandle(FHandle) && written;
    FHandle = INVALID_HANDLE_VALUE;
    FCommitted = written && MoveFileExW(FTemporary.c_str(), FPath.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return FCommitted;
  }

private:
  NativeString FPath;
  NativeString FTemporary;
  HANDLE FHandle;
  bool FReplaces;
  bool FCommitted = false;
};

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle) {
  // A NUL would cut the name short and write some other file.
  bool exists = false;
  if (path.find(L'\0') != NativeString::npos || !MayReplace(path, exists)) return nullptr;
  NativeString temporary;
  const HANDLE handle = CreateTemporary(path, temporary);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Copies, so that the temporary's name outlives a failed allocation.
  try {
    return std::make_unique<TWin32OutputFile>(path, temporary, handle, exists);
  } catch (...) {
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
    throw;
  }
}

std::string_view OutputFilePreamble() {
  return GetACP() == CP_UTF8 ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}
