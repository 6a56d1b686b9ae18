#include "FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ToDescriptor(TFileHandle file) { return static_cast<int>(file.Value); }

// Anything but a regular file (a FIFO, a terminal, a device) may keep a read
// waiting without end; such an input stays non-blocking and is polled.
std::optional<TFileHandle> ToInput(int descriptor, std::uint64_t& size) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;  // the reason a user is told
    return std::nullopt;
  }
  size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
  return TFileHandle{descriptor, !S_ISREG(status.st_mode)};
}

}  // namespace

std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size) {
  // Non-blocking, so that a FIFO without a writer cannot hold the open.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  const auto input = ToInput(descriptor, size);
  // A folder opens for reading on POSIX; it is no input file.
  if (!input) {
    close(descriptor);
    return std::nullopt;
  }
  if (!input->MayWait) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return input;
}

std::optional<TFileHandle> StandardInput(std::uint64_t& size) { return ToInput(STDIN_FILENO, size); }

TFileHandle StandardOutput() { return TFileHandle{STDOUT_FILENO}; }

namespace {

bool IsSameDiskFile(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsSameFile(TFileHandle a, TFileHandle b, TUnknownIdentity unknown) {
  struct stat first, second;
  if (fstat(ToDescriptor(a), &first) != 0 || fstat(ToDescriptor(b), &second) != 0)
    return unknown == TUnknownIdentity::Same;
  return IsSameDiskFile(first, second);
}

bool IsSameFile(const NativeString& path, TFileHandle file) {
  struct stat named, open;
  return stat(path.c_str(), &named) == 0 && fstat(ToDescriptor(file), &open) == 0 && IsSameDiskFile(named, open);
}

TReadResult ReadInput(TFileHandle file, void* buffer, std::size_t count, std::size_t& delivered,
                      unsigned long& errorCode) {
  const int descriptor = ToDescriptor(file);
  if (file.MayWait) {
    pollfd poller{descriptor, POLLIN, 0};
    const int ready = poll(&poller, 1, InputWaitMilliseconds);
    // A signal (Ctrl+C) ends the wait as well.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return TReadResult::Waiting;
    if (ready < 0) {
      errorCode = static_cast<unsigned long>(errno);
      return TReadResult::Failed;
    }
  }
  for (;;) {
    const ssize_t done = read(descriptor, buffer, count);
    if (done > 0) {
      delivered = static_cast<std::size_t>(done);
      return TReadResult::Delivered;
    }
    if (done == 0) return TReadResult::Ended;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return TReadResult::Waiting;
    if (errno != EINTR) {
      errorCode = static_cast<unsigned long>(errno);
      return TReadResult::Failed;
    }
    if (file.MayWait) return TReadResult::Waiting;
  }
}

// Every stream here can be polled.
void StopReading(TFileHandle) {}

void CloseFile(TFileHandle& file) {
  if (file.IsOpen()) close(ToDescriptor(file));
  file = TFileHandle{};
}
