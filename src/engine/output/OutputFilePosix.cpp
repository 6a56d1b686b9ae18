#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "OutputCommit.h"
#include "system/FileNames.h"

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

std::optional<std::string> ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// Only "/" separates here: the system takes a backslash or colon as part of a
// name.
constexpr NativeStringView PathSeparator = "/";

// The file that path names once its symbolic links are followed, so that a
// link at the output path keeps pointing at the new output. Nothing for a
// loop of links.
std::optional<NativeString> FollowLinks(NativeString path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    const auto target = ReadLink(path);
    if (!target || target->empty()) return std::nullopt;
    path = (*target)[0] == '/' ? *target : ExtractFilePath(path, PathSeparator) + *target;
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

std::string TemporaryName(const std::string& key, int attempt) {
  return ".vantrel-" + key + "-" + std::to_string(attempt);
}

// A run holds a lock on its temporary as long as it has it open, so that the
// temporaries of a run of the same output that goes on meanwhile are told
// from those a killed run left. Where the file system has no locks, none is
// taken for a leftover either, and nothing is removed.
void MarkInUse(int descriptor) { flock(descriptor, LOCK_EX | LOCK_NB); }

// Removes the temporaries that killed runs left under key's names, up to
// the first free name.
void RemoveLeftTemporaries(int folder, const std::string& key) {
  TryTemporaryNames([&](int attempt) {
    const std::string name = TemporaryName(key, attempt);
    const TDescriptor left(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!left.IsOpen()) return errno == ENOENT ? TNameTried::Made : TNameTried::Taken;
    struct stat status;
    if (fstat(left.Get(), &status) == 0 && S_ISREG(status.st_mode) && flock(left.Get(), LOCK_EX | LOCK_NB) == 0)
      unlinkat(folder, name.c_str(), 0);
    return TNameTried::Taken;
  });
}

// A named file in the folder; the caller removes it.
int CreateNamedFile(int folder, const std::string& key, std::string& name) {
  int descriptor = -1;
  TryTemporaryNames([&](int attempt) {
    name = TemporaryName(key, attempt);
    descriptor = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return TNameTried::Made;
    return errno == EEXIST ? TNameTried::Taken : TNameTried::Failed;
  });
  return descriptor;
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

// Beside the output, so that the rename stays within one file system; an
// unnamed file where the system has them, so that a killed run leaves none.
std::optional<TTemporary> CreateTemporaryIn(int folder, const std::string& key) {
  TTemporary temporary;
  int descriptor = CreateUnnamedFile(folder);
  if (descriptor >= 0 && LinkablePath(descriptor).empty()) {
    close(descriptor);
    descriptor = -1;
    errno = EOPNOTSUPP;
  }
  if (descriptor < 0 && errno == EOPNOTSUPP) descriptor = CreateNamedFile(folder, key, temporary.Name);
  if (descriptor < 0) return std::nullopt;
  temporary.File = TDescriptor(descriptor);
  MarkInUse(descriptor);
  return temporary;
}

// In the system's temporary folder, removed at once where it has a name: it
// is only ever read back.
std::optional<TTemporary> CreateSystemTemporary() {
  const char* variable = std::getenv("TMPDIR");
  const std::string folderPath = variable && *variable ? variable : "/tmp";
  const TDescriptor folder(open(folderPath.c_str(), FolderFlags));
  if (!folder.IsOpen()) return std::nullopt;
  auto temporary = CreateTemporaryIn(folder.Get(), std::to_string(getpid()));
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

// Renames within the folder unless the new name is taken (EEXIST). Where the
// file system cannot rename so, a look just before the rename stands in.
bool RenameIfFree(int folder, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat status;
  if (fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

TFileHandle ToFileHandle(const TDescriptor& file) { return TFileHandle{file.Get()}; }

class TPosixOutputFile final : public TSteppedOutputFile {
public:
  TPosixOutputFile(TDescriptor folder, std::string name, TFileHandle input, const TOutputCalls& calls)
      : FFolder(std::move(folder)), FName(std::move(name)), FKey(TemporaryKey(FName)), FInput(input), FCalls(calls) {}

  ~TPosixOutputFile() override {
    FTemporary.File.Reset();
    if (!FPlaced && IsTemporaryBeside() && !FTemporary.Name.empty())
      unlinkat(FFolder.Get(), FTemporary.Name.c_str(), 0);
  }

  bool Write(std::string_view bytes) override {
    if (!WriteAll(FTemporary.File.Get(), bytes)) return false;
    StartWriteBack(bytes.size());
    return true;
  }

private:
  // POSIX has no share modes, so the file is opened for writing (without
  // truncating) to learn whether it may be written and whether it is the
  // input under another name; for reading too where it may be, so that a
  // copy of it can be kept. Non-blocking, so that a FIFO cannot hold the
  // open. The links were followed at the start: one that appeared since is
  // no plain file.
  TFoundOutput Examine() override {
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    FEarlier = TDescriptor(openat(FFolder.Get(), FName.c_str(), O_RDWR | flags));
    FEarlierReadable = FEarlier.IsOpen();
    if (!FEarlier.IsOpen() && errno == EACCES)
      FEarlier = TDescriptor(openat(FFolder.Get(), FName.c_str(), O_WRONLY | flags));
    if (!FEarlier.IsOpen()) return errno == ENOENT ? TFoundOutput::Nothing : TFoundOutput::Refused;
    // Only a plain file is replaced: a device or FIFO reached through a link
    // is no output.
    if (fstat(FEarlier.Get(), &FEarlierStatus) != 0 || !S_ISREG(FEarlierStatus.st_mode)) return TFoundOutput::Refused;
    // Without any write permission bit it is read only also for root, whose
    // open passes whatever the bits say.
    if ((FEarlierStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TFoundOutput::Refused;
    if (FInput.IsOpen() && IsSameFile(ToFileHandle(FEarlier), FInput, TUnknownIdentity::Same))
      return TFoundOutput::Refused;
    return FEarlierStatus.st_nlink == 1 ? TFoundOutput::OneLink : TFoundOutput::SeveralLinks;
  }

  TCreated CreateTemporaryBeside() override {
    RemoveLeftTemporaries(FFolder.Get(), FKey);
    auto temporary = CreateTemporaryIn(FFolder.Get(), FKey);
    if (!temporary) return IsRefusal(errno) ? TCreated::Refused : TCreated::Failed;
    FTemporary = std::move(*temporary);
    FReplacing = FEarlier.IsOpen();
    FEarlier.Reset();
    return TCreated::Done;
  }

  // An earlier output is copied before it is written over: one that may not
  // be read may not be written over.
  bool CreateSystemTemporary() override {
    if (!FEarlierReadable) return false;
    auto temporary = ::CreateSystemTemporary();
    if (!temporary) return false;
    FTemporary = std::move(*temporary);
    return true;
  }

  // An unnamed temporary keeps its descriptor until it is linked in; a named
  // one is closed before it takes the output's name. Either way a step that
  // fails once the output has its name takes the name away again.
  bool PlaceNew(bool& appeared) override {
    appeared = false;
    const int file = FTemporary.File.Get();
    struct stat placed;
    if ((SyncOutputs && !FCalls.Flush(ToFileHandle(FTemporary.File))) || fstat(file, &placed) != 0) return false;
    if (FTemporary.Name.empty()) {
      const std::string from = LinkablePath(file);
      FPlaced = linkat(AT_FDCWD, from.c_str(), FFolder.Get(), FName.c_str(), AT_SYMLINK_FOLLOW) == 0;
      appeared = !FPlaced && errno == EEXIST;
      if (FPlaced && !FTemporary.File.Reset()) TakeNameBack(placed);
    } else {
      if (!FTemporary.File.Reset()) return false;
      FPlaced = RenameIfFree(FFolder.Get(), FTemporary.Name, FName);
      appeared = !FPlaced && errno == EEXIST;
      if (FPlaced) FTemporary.Name.clear();
    }
    if (FPlaced && !SyncName()) TakeNameBack(placed);
    return FPlaced;
  }

  bool Replace() override {
    // Only its status is needed from here on.
    FEarlier.Reset();
    const int file = FTemporary.File.Get();
    TakeOwnerAndMode(file, FEarlierStatus);
    if (fsync(file) != 0) return false;
    // A name beside the output for the moment of the rename, known before
    // the file has it: storing it then could fail.
    const bool named = !FTemporary.Name.empty() || TryTemporaryNames([&](int attempt) {
      std::string name = TemporaryName(FKey, attempt);
      if (linkat(AT_FDCWD, LinkablePath(file).c_str(), FFolder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno == EEXIST ? TNameTried::Taken : TNameTried::Failed;
      FTemporary.Name = std::move(name);
      return TNameTried::Made;
    });
    if (!named || !FTemporary.File.Reset()) return false;
    FPlaced = renameat(FFolder.Get(), FTemporary.Name.c_str(), FFolder.Get(), FName.c_str()) == 0;
    // The earlier output is gone then: a replacement whose name may not be
    // on the disk yet stands, reported as a write error.
    return FPlaced && SyncName();
  }

  // The folder's entry for the output, onto the disk where the outputs are
  // to be there before they are reported.
  bool SyncName() {
    if (!SyncOutputs) return true;
    const TDescriptor folder(openat(FFolder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsOpen() && FCalls.Flush(ToFileHandle(folder));
  }

  // Takes the output's name away from the new output placed there, unless
  // another file has taken it meanwhile.
  void TakeNameBack(const struct stat& placed) {
    FPlaced = false;
    struct stat status;
    if (fstatat(FFolder.Get(), FName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == placed.st_dev &&
        status.st_ino == placed.st_ino)
      unlinkat(FFolder.Get(), FName.c_str(), 0);
  }

  bool WriteOver() override {
    std::vector<char> buffer(1 << 20);
    const auto kept = ::CreateSystemTemporary();
    if (!kept) return false;
    const bool written = WriteOverKeeping(FCalls, ToFileHandle(FEarlier), ToFileHandle(FTemporary.File),
                                          ToFileHandle(kept->File), buffer);
    // Its bytes are on the disk then, or put back: a failing close can tell
    // of no write that the flush did not.
    FEarlier.Reset();
    return written;
  }

  // An output that replaces an earlier one must be on the disk before it
  // takes its name: its writing back starts with each chunk while the scan
  // goes on, so that the commit's flush waits only for what the disk still
  // owes.
  void StartWriteBack(std::size_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
    if (FReplacing)
      sync_file_range(FTemporary.File.Get(), static_cast<off_t>(FWritten), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
#endif
    FWritten += size;
  }

  TDescriptor FFolder;
  std::string FName;
  std::string FKey;  // of the temporaries' names
  TFileHandle FInput;
  TOutputCalls FCalls;
  TTemporary FTemporary;
  bool FPlaced = false;        // the temporary is the output now
  bool FReplacing = false;     // an earlier output stood at the path at the start
  std::uint64_t FWritten = 0;  // bytes of the temporary
  TDescriptor FEarlier;        // what Examine found
  bool FEarlierReadable = false;
  struct stat FEarlierStatus {};
};

bool ReadSome(TFileHandle file, char* buffer, std::size_t size, std::size_t& count) {
  for (;;) {
    const ssize_t done = read(ToDescriptor(file), buffer, size);
    if (done < 0 && errno == EINTR) continue;
    count = done < 0 ? 0 : static_cast<std::size_t>(done);
    return done >= 0;
  }
}

bool Resize(TFileHandle file, std::int64_t size) {
  struct stat status;
  if (fstat(ToDescriptor(file), &status) != 0) return false;
  if (size <= status.st_size) return ftruncate(ToDescriptor(file), size) == 0;
  // ftruncate alone would leave a hole, taking no room until written.
  const int error = posix_fallocate(ToDescriptor(file), status.st_size, size - status.st_size);
  errno = error;
  return error == 0;
}

bool FileSize(TFileHandle file, std::int64_t& size) {
  struct stat status;
  if (fstat(ToDescriptor(file), &status) != 0) return false;
  size = status.st_size;
  return true;
}

}  // namespace

const TOutputCalls SystemOutputCalls = {
    .Read = ReadSome,
    .Write = [](TFileHandle file, const char* bytes,
                std::size_t size) { return WriteAll(ToDescriptor(file), std::string_view(bytes, size)); },
    .Rewind = [](TFileHandle file) { return lseek(ToDescriptor(file), 0, SEEK_SET) == 0; },
    .Size = FileSize,
    .Resize = Resize,
    .Flush = [](TFileHandle file) { return fdatasync(ToDescriptor(file)) == 0; },
};

std::unique_ptr<TSteppedOutputFile> CreateSystemOutputFile(const NativeString& path, TFileHandle input,
                                                           const TOutputCalls& calls) {
  const auto target = FollowLinks(path);
  if (!target) return nullptr;
  const std::string folderPath = ExtractFilePath(*target, PathSeparator);
  std::string name = ExtractFileName(*target, PathSeparator);
  TDescriptor folder(open(folderPath.empty() ? "." : folderPath.c_str(), FolderFlags));
  if (!folder.IsOpen() || name.empty()) return nullptr;
  return std::make_unique<TPosixOutputFile>(std::move(folder), std::move(name), input, calls);
}

std::string_view OutputFilePreamble() { return {}; }
