#include "FileAccess.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "PipeReader.h"

namespace {

HANDLE ToHandle(TFileHandle file) { return reinterpret_cast<HANDLE>(file.Value); }

// A file, or a pipe (whose reads are polled, so that they never wait without
// end). A device such as a serial port or the console is no input: its reads
// wait as its driver says, with no way to limit them.
std::optional<TFileHandle> ToInput(HANDLE handle, std::uint64_t& size) {
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_PIPE) {
    size = 0;
    // A pipe that cannot be peeked (a socket, or under Wine a Unix pipe) is
    // read on a worker.
    DWORD available = 0;
    const bool peeks = PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
                       GetLastError() == ERROR_BROKEN_PIPE;
    return TFileHandle{reinterpret_cast<std::intptr_t>(handle), true, !peeks};
  }
  LARGE_INTEGER fileSize;
  if (type != FILE_TYPE_DISK || !GetFileSizeEx(handle, &fileSize)) return std::nullopt;
  size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return TFileHandle{reinterpret_cast<std::intptr_t>(handle), false};
}

// The reads of the one input that is read on a worker.
TPipeReader WorkerRead;

constexpr DWORD PipePollMilliseconds = 10;

// Waits up to InputWaitMilliseconds for bytes in a pipe; available is 0 when
// none came. False when the pipe has ended (its writer is gone) or failed.
bool WaitForPipe(HANDLE pipe, DWORD& available, unsigned long& errorCode) {
  for (DWORD waited = 0;; waited += PipePollMilliseconds) {
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      errorCode = GetLastError();
      return false;
    }
    if (available > 0 || waited >= static_cast<DWORD>(InputWaitMilliseconds)) return true;
    Sleep(PipePollMilliseconds);
  }
}

}  // namespace

std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size) {
  // Only a name whose full path reaches MAX_PATH is copied into the long
  // form: measured without a buffer, the open itself allocates nothing.
  const bool needsLongForm = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr) > MAX_PATH;
  const NativeString longForm = needsLongForm ? LongPathForm(path) : NativeString();
  // Read access alone, so read-only files and loggers that share only reading
  // are cleaned too.
  const HANDLE handle = CreateFileW(needsLongForm ? longForm.c_str() : path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto input = ToInput(handle, size);
  if (!input) CloseHandle(handle);
  return input;
}

std::optional<TFileHandle> StandardInput(std::uint64_t& size) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  return ToInput(handle, size);
}

TFileHandle StandardOutput() { return TFileHandle{reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE))}; }

namespace {

// The volume's serial number and the file's id, in their 64-bit and 128-bit
// form (FileIdInfo); where the file system or Wine's handles of standard
// input and output do not give them so, both in the older 32-bit and 64-bit
// form. Whichever form both files give is compared.
bool IsSameDiskFile(HANDLE a, HANDLE b, TUnknownIdentity unknown) {
  if (GetFileType(a) != FILE_TYPE_DISK || GetFileType(b) != FILE_TYPE_DISK) return false;
  FILE_ID_INFO first, second;
  if (GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) &&
      GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second))
    return first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
  BY_HANDLE_FILE_INFORMATION older, newer;
  if (!GetFileInformationByHandle(a, &older) || !GetFileInformationByHandle(b, &newer))
    return unknown == TUnknownIdentity::Same;
  return older.dwVolumeSerialNumber == newer.dwVolumeSerialNumber && older.nFileIndexHigh == newer.nFileIndexHigh &&
         older.nFileIndexLow == newer.nFileIndexLow;
}

}  // namespace

bool IsSameFile(TFileHandle a, TFileHandle b, TUnknownIdentity unknown) {
  return IsSameDiskFile(ToHandle(a), ToHandle(b), unknown);
}

bool IsSameFile(const NativeString& path, TFileHandle file) {
  // No access asked for: only the file's identity is read.
  const HANDLE named = CreateFileW(LongPathForm(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = IsSameDiskFile(named, ToHandle(file), TUnknownIdentity::Different);
  CloseHandle(named);
  return same;
}

NativeString AbsolutePath(const NativeString& path) {
  std::vector<wchar_t> full(path.size() + MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) return NativeString(full.data(), length);
    full.resize(length);
  }
}

// The limit is the full path's, also for a relative name: the system makes
// it absolute against the current folder, and without long-path awareness
// refuses the result when it reaches MAX_PATH (learn.microsoft.com, "Maximum
// Path Length Limitation"). The \\?\ form is taken as it stands, so it
// must be absolute and normalised.
NativeString LongPathForm(const NativeString& path) {
  if (path.starts_with(L"\\\\?\\")) return path;
  const NativeString absolute = AbsolutePath(path);
  if (absolute.size() < MAX_PATH) return absolute;
  return absolute.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + absolute.substr(2) : L"\\\\?\\" + absolute;
}

TReadResult ReadInput(TFileHandle file, void* buffer, std::size_t count, std::size_t& delivered,
                      unsigned long& errorCode) {
  const HANDLE handle = ToHandle(file);
  if (file.ReadOnWorker) return WorkerRead.Read(handle, buffer, count, delivered, errorCode);
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (file.MayWait) {
    DWORD available = 0;
    if (!WaitForPipe(handle, available, errorCode))
      return errorCode == ERROR_BROKEN_PIPE ? TReadResult::Ended : TReadResult::Failed;
    if (available == 0) return TReadResult::Waiting;
    wanted = std::min(wanted, available);
  }
  DWORD done = 0;
  if (!ReadFile(handle, buffer, wanted, &done, nullptr)) {
    errorCode = GetLastError();
    // A pipe ends so when its writer has closed it.
    return errorCode == ERROR_BROKEN_PIPE ? TReadResult::Ended : TReadResult::Failed;
  }
  delivered = done;
  if (done > 0) return TReadResult::Delivered;
  // A pipe delivers nothing for a write of nothing; only a file ends so.
  return file.MayWait ? TReadResult::Waiting : TReadResult::Ended;
}

void StopReading(TFileHandle file) {
  if (file.ReadOnWorker) WorkerRead.Stop();
}

void CloseFile(TFileHandle& file) {
  StopReading(file);
  if (file.IsOpen()) CloseHandle(ToHandle(file));
  file = TFileHandle{};
}
