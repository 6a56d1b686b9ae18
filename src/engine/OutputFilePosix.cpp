#include "OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ToDescriptor(TFileHandle file) { return static_cast<int>(file.Value); }

bool NamesSameFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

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

class TPosixOutputFile final : public TOutputFile {
public:
  TPosixOutputFile(NativeString path, NativeString temporary, int descriptor, bool replaces)
      : FPath(std::move(path)), FTemporary(std::move(temporary)), FDescriptor(descriptor), FReplaces(replaces) {}

  ~TPosixOutputFile() override {
    if (FDescriptor >= 0) close(FDescriptor);
    if (!FCommitted) unlink(FTemporary.c_str());
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t done = write(FDescriptor, bytes.data(), bytes.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }

  bool Commit() override {
    // An earlier output is replaced only once the new one is on the disk; a
    // new output needs no such wait, since a crash then loses nothing the
    // input cannot give again.
    bool written = !FReplaces || fsync(FDescriptor) == 0;
    written = close(FDescriptor) == 0 && written;
    FDescriptor = -1;
    FCommitted = written && rename(FTemporary.c_str(), FPath.c_str()) == 0;
    return FCommitted;
  }

private:
  NativeString FPath;
  NativeString FTemporary;
  int FDescriptor;
  bool FReplaces;
  bool FCommitted = false;
};

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input) {
  // A NUL would cut the name short and write some other file.
  bool exists = false;
  if (path.find('\0') != NativeString::npos || !MayReplace(path, input, exists)) return nullptr;
  NativeString temporary;
  const int descriptor = CreateTemporary(path, temporary);
  if (descriptor < 0) return nullptr;
  // Copies, so that the temporary's name outlives a failed allocation.
  try {
    return std::make_unique<TPosixOutputFile>(path, temporary, descriptor, exists);
  } catch (...) {
    close(descriptor);
    unlink(temporary.c_str());
    throw;
  }
}

std::string_view OutputFilePreamble() { return {}; }
