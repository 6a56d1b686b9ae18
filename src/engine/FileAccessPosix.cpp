#include "FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ToDescriptor(TFileHandle file) { return static_cast<int>(file.Value); }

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
