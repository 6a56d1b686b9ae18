#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int ToDescriptor(TFileHandle file) { return static_cast<int>(file.Value); }

#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

class TDescriptor {
public:
  explicit TDescriptor(int value = -1) : FValue(value) {}
  TDescriptor(TDescriptor&& other) noexcept : FValue(other.Release()) {}
  TDescriptor& operator=(TDescriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TDescriptor() { Reset(); }

  int Get() const { return FValue; }
  bool IsOpen() const { return FValue >= 0; }
  int Release() {
    const int value = FValue;
    FValue = -1;
    return value;
  }
  // False when the close reported a failed write.
  bool Reset(int value = -1) {
    const bool closed = FValue < 0 || close(FValue) == 0;
    FValue = value;
    return closed;
  }

private:
  int FValue;
};

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::optional<std::string> ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// The file that path names once its symbolic links are followed, so that a
// link at the output path keeps pointing at the new output. Nothing for a
// loop of links.
std::optional<NativeString> FollowLinks(NativeString path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    const auto target = ReadLink(path);
    if (!target || target->empty()) return std::nullopt;
    const std::size_t slash = path.find_last_of('/');
    path = (*target)[0] == '/' || slash == NativeString::npos ? *target : path.substr(0, slash + 1) + *target;
  }
  return std::nullopt;
}

// An unnamed file in the folder where the system has them (Linux); -1 with
// errno EOPNOTSUPP where it has none.
int CreateUnnamedFile(int folder) {
#ifdef O_TMPFILE
  const int descriptor = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
#else
  (void)folder;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

// A short name of its own, so that it never makes a name too long that the
// output's name fits.
std::string TemporaryName(int attempt) {
  return ".vantrel-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

// A named file in the folder; the caller removes it.
int CreateNamedFile(int folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(attempt);
    const int descriptor = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// The path under which an unnamed file can be linked in; empty without /proc.
std::string LinkablePath(int descriptor) {
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  return access(path.c_str(), F_OK) == 0 ? path : std::string();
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

// Where the output's bytes wait until they are committed.
struct TTemporary {
  TDescriptor File;
  std::string Name;  // empty for an unnamed file
};

class TPosixOutputFile final : public TOutputFile {
public:
  // Renamed to name in folder at the commit, replacing an earlier output or
  // not.
  TPosixOutputFile(TDescriptor folder, std::string name, TTemporary temporary, bool replaces)
      : FFolder(std::move(folder)), FName(std::move(name)), FTemporary(std::move(temporary)), FReplaces(replaces) {}
  // Copied over the earlier output, open for writing, at the commit.
  TPosixOutputFile(TTemporary temporary, TDescriptor existing)
      : FTemporary(std::move(temporary)), FExisting(std::move(existing)), FReplaces(true) {}

  ~TPosixOutputFile() override {
    FTemporary.File.Reset();
    if (!FCommitted && !FTemporary.Name.empty()) unlinkat(FFolder.Get(), FTemporary.Name.c_str(), 0);
  }

  bool Write(std::string_view bytes) override { return WriteAll(FTemporary.File.Get(), bytes); }

  bool Commit() override {
    FCommitted = FFolder.IsOpen() ? PutInPlace() : CopyOverExisting();
    return FCommitted;
  }

private:
  // An earlier output is replaced only once the new one is on the disk; a
  // new output needs no such wait, since a crash then loses nothing the input
  // cannot give again.
  bool PutInPlace() {
    const int folder = FFolder.Get();
    const int file = FTemporary.File.Get();
    if (FReplaces && fsync(file) != 0) return false;
    if (FTemporary.Name.empty()) {
      const std::string source = LinkablePath(file);
      if (!FReplaces && linkat(AT_FDCWD, source.c_str(), folder, FName.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return FTemporary.File.Reset();
      // A name beside the output for the moment of the rename.
      for (int attempt = 0; FTemporary.Name.empty() && attempt < 100; ++attempt) {
        const std::string name = TemporaryName(attempt);
        if (linkat(AT_FDCWD, source.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
          FTemporary.Name = name;
        else if (errno != EEXIST)
          return false;
      }
      if (FTemporary.Name.empty()) return false;
    }
    return FTemporary.File.Reset() && renameat(folder, FTemporary.Name.c_str(), folder, FName.c_str()) == 0;
  }

  // The earlier output's name, permissions and links stay; its bytes are
  // gone once the truncation has happened, whatever follows.
  bool CopyOverExisting() {
    const int source = FTemporary.File.Get();
    const int target = FExisting.Get();
    if (lseek(source, 0, SEEK_SET) != 0 || ftruncate(target, 0) != 0 || lseek(target, 0, SEEK_SET) != 0)
      return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t count = read(source, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return false;
      if (count == 0) break;
      if (!WriteAll(target, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) return false;
    }
    return fsync(target) == 0 && FExisting.Reset();
  }

  TDescriptor FFolder;
  std::string FName;
  TTemporary FTemporary;
  TDescriptor FExisting;
  bool FReplaces;
  bool FCommitted = false;
};

// Beside the output, so that the rename stays within one file system; an
// unnamed file where the system has them, so that a killed run leaves none.
std::optional<TTemporary> CreateTemporaryIn(int folder) {
  TTemporary temporary;
  int descriptor = CreateUnnamedFile(folder);
  if (descriptor >= 0 && LinkablePath(descriptor).empty()) {
    close(descriptor);
    descriptor = -1;
    errno = EOPNOTSUPP;
  }
  if (descriptor < 0 && errno == EOPNOTSUPP) descriptor = CreateNamedFile(folder, temporary.Name);
  if (descriptor < 0) return std::nullopt;
  temporary.File = TDescriptor(descriptor);
  return temporary;
}

// In the system's temporary folder, removed at once where it has a name: it
// is only ever read back.
std::optional<TTemporary> CreateSystemTemporary() {
  const char* variable = std::getenv("TMPDIR");
  const std::string folderPath = variable && *variable ? variable : "/tmp";
  const TDescriptor folder(open(folderPath.c_str(), FolderFlags));
  if (!folder.IsOpen()) return std::nullopt;
  auto temporary = CreateTemporaryIn(folder.Get());
  if (temporary && !temporary->Name.empty()) {
    unlinkat(folder.Get(), temporary->Name.c_str(), 0);
    temporary->Name.clear();
  }
  return temporary;
}

bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The earlier output's permission bits, and its owner where the process may
// set it; otherwise the new output is the process's, as a new file would be.
bool TakeOwnerAndMode(int file, const struct stat& earlier) {
  const bool owned = fchown(file, earlier.st_uid, earlier.st_gid) == 0 ||
                     fchown(file, static_cast<uid_t>(-1), earlier.st_gid) == 0;
  return fchmod(file, earlier.st_mode & 07777) == 0 && owned;
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input) {
  // A NUL would cut the name short and write some other file.
  if (path.find('\0') != NativeString::npos) return nullptr;
  const auto target = FollowLinks(path);
  if (!target) return nullptr;
  const std::size_t slash = target->find_last_of('/');
  const std::string folderPath = slash == NativeString::npos ? "." : target->substr(0, slash + 1);
  std::string name = slash == NativeString::npos ? *target : target->substr(slash + 1);
  TDescriptor folder(open(folderPath.c_str(), FolderFlags));
  if (!folder.IsOpen() || name.empty()) return nullptr;

  // POSIX has no share modes, so the existing output is opened for writing
  // (without truncating) to learn whether it may be written and whether it
  // is the input under another name. Non-blocking, so that a FIFO at the
  // output path cannot hold the open.
  TDescriptor existing(openat(folder.Get(), name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!existing.IsOpen() && errno != ENOENT) return nullptr;
  struct stat earlier {};
  if (existing.IsOpen()) {
    struct stat source;
    // Only a plain file is replaced: a device or FIFO reached through a link
    // is no output.
    if (fstat(existing.Get(), &earlier) != 0 || !S_ISREG(earlier.st_mode)) return nullptr;
    if (input.IsOpen() && (fstat(ToDescriptor(input), &source) != 0 || IsSameFile(earlier, source))) return nullptr;
  }

  // Other hard links to an earlier output see the new one, as an overwrite
  // in place would give them.
  std::optional<TTemporary> temporary;
  if (!existing.IsOpen() || earlier.st_nlink == 1) {
    temporary = CreateTemporaryIn(folder.Get());
    if (temporary) {
      const bool replaces = existing.IsOpen();
      if (replaces) TakeOwnerAndMode(temporary->File.Get(), earlier);
      return std::make_unique<TPosixOutputFile>(std::move(folder), std::move(name), std::move(*temporary), replaces);
    }
    // A folder in which no file may be created still lets an earlier output
    // be written over.
    if (!existing.IsOpen() || !IsRefusal(errno)) return nullptr;
  }
  temporary = CreateSystemTemporary();
  if (!temporary) return nullptr;
  return std::make_unique<TPosixOutputFile>(std::move(*temporary), std::move(existing));
}

std::string_view OutputFilePreamble() { return {}; }
