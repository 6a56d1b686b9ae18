#include "FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ToDescriptor(TFileHandle file) { return static_cast<int>(file.Value); }

bool NamesSameFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(descriptor, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace

std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status;
  // A folder opens for reading on POSIX; it is no input file.
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return std::nullopt;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return TFileHandle{descriptor};
}

std::optional<std::size_t> ReadFileBlock(TFileHandle file, void* buffer, std::size_t count,
                                         unsigned long& errorCode) {
  for (;;) {
    const ssize_t delivered = read(ToDescriptor(file), buffer, count);
    if (delivered >= 0) return static_cast<std::size_t>(delivered);
    if (errno != EINTR) {
      errorCode = static_cast<unsigned long>(errno);
      return std::nullopt;
    }
  }
}

void CloseFile(TFileHandle& file) {
  if (file.IsOpen()) close(ToDescriptor(file));
  file = TFileHandle{};
}

namespace {

// POSIX has no share modes, so the existing output is opened for writing
// (without truncating) to learn whether it may be replaced and whether it is
// the input under another name (a hard or symbolic link to it included).
bool MayReplace(const NativeString& path, TFileHandle input, bool& exists) {
  // Non-blocking, so that a FIFO at the output path cannot hold the open.
  const int existing = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  exists = existing >= 0;
  if (existing < 0) return errno == ENOENT;
  const bool isInput = input.IsOpen() && NamesSameFile(existing, ToDescriptor(input));
  close(existing);
  return !isInput;
}

// Beside the output, so that the rename stays within one file system.
int CreateTemporary(const NativeString& path, NativeString& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".vantrel-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

bool WriteNewFile(const NativeString& path, TFileHandle input, const std::vector<std::string>& pieces) {
  // A NUL would cut the name short and write some other file.
  bool exists = false;
  if (path.find('\0') != NativeString::npos || !MayReplace(path, input, exists)) return false;
  NativeString temporary;
  const int descriptor = CreateTemporary(path, temporary);
  if (descriptor < 0) return false;
  bool written = true;
  for (const std::string& piece : pieces) written = written && WriteAll(descriptor, piece);
  // An earlier output is replaced only once the new one is on the disk; a
  // new output needs no such wait, since a crash then loses nothing the
  // input cannot give again.
  written = written && (!exists || fsync(descriptor) == 0);
  written = close(descriptor) == 0 && written;
  written = written && rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) unlink(temporary.c_str());
  return written;
}

std::string_view OutputFilePreamble() { return {}; }
