#include "FileAccess.h"

#include <cerrno>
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

bool WriteNewFile(const NativeString& path, TFileHandle input, const std::vector<std::string>& pieces) {
  // POSIX has no share modes: open without truncating, and give up before any
  // byte changes when the output turns out to be the input (a hard or
  // symbolic link to it included).
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  if (input.IsOpen() && NamesSameFile(descriptor, ToDescriptor(input))) {
    close(descriptor);
    return false;
  }
  if (ftruncate(descriptor, 0) != 0) {
    close(descriptor);
    return false;
  }
  bool written = true;
  for (const std::string& piece : pieces) written = written && WriteAll(descriptor, piece);
  written = close(descriptor) == 0 && written;
  if (!written) unlink(path.c_str());
  return written;
}

std::string_view OutputFilePreamble() { return {}; }
