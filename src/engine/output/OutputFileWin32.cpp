#include "OutputFile.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "OutputCommit.h"
#include "system/FileNames.h"

namespace {

class THandle {
public:
  explicit THandle(HANDLE value = INVALID_HANDLE_VALUE) : FValue(value) {}
  THandle(THandle&& other) noexcept : FValue(other.FValue) { other.FValue = INVALID_HANDLE_VALUE; }
  THandle& operator=(THandle&& other) noexcept {
    std::swap(FValue, other.FValue);
    return *this;
  }
  ~THandle() { Close(); }

  HANDLE Get() const { return FValue; }
  bool IsOpen() const { return FValue != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool closed = !IsOpen() || CloseHandle(FValue);
    FValue = INVALID_HANDLE_VALUE;
    return closed;
  }

private:
  HANDLE FValue;
};

// A virus scanner, the search indexer or a synchronising client holds a new
// or replaced file for a moment: such errors are tried again for about two
// seconds, at growing intervals. 1175 is ReplaceFileW's own: the replaced
// file could not be deleted, and both kept their names.
template <class TAttempt>
bool Retried(const TOutputCalls& calls, TAttempt attempt) {
  for (DWORD waited = 0, pause = 10;; waited += pause, pause = std::min<DWORD>(pause * 2, 320)) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    const bool passing = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
    if (!passing || waited >= 2000) {
      SetLastError(error);
      return false;
    }
    calls.Wait(pause);
  }
}

// Replacing deletes the earlier output: waits while another program holds it
// without sharing that. (Wine's ReplaceFileW leaves a file behind each time
// it fails.)
bool MayDelete(const TOutputCalls& calls, const NativeString& path) {
  return Retried(calls, [&] {
    const THandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsOpen();
  });
}

bool SetDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// What renames a file through the handle that created it, which holds the
// right to rename it also in a folder where files may be created but not
// deleted (a drop box); never over a file that stands at path.
std::vector<char> RenameInformation(const NativeString& path) {
  // A rename through a handle takes only an absolute path.
  const NativeString target = LongPathForm(path);
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(target.begin(), target.end(), rename->FileName);
  return buffer;
}

NativeString TemporaryName(const NativeString& key, int attempt) {
  return L"~vantrel-" + key + L"-" + std::to_wstring(attempt) + L".tmp";
}

// The key of the temporaries beside output, from its name as Windows compares
// names: in whatever case it was typed, the next run knows them.
NativeString TemporaryKeyBeside(const NativeString& output) {
  NativeString name = ExtractFileName(output);
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return TemporaryKey(name);
}

// Removes the temporaries and the backups of replaced outputs that killed
// runs left under key's names, up to the first free name. A run that goes on
// holds its temporary open for reading and writing, so an open that shares
// nothing fails for it, as for a backup that another program still holds.
void RemoveLeftTemporaries(const NativeString& folder, const NativeString& key) {
  TryTemporaryNames([&](int attempt) {
    const NativeString path = LongPathForm(folder + TemporaryName(key, attempt));
    const THandle left(
        CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!left.IsOpen()) return GetLastError() == ERROR_FILE_NOT_FOUND ? TNameTried::Made : TNameTried::Taken;
    SetDeleteOnClose(left.Get(), true);
    return TNameTried::Taken;
  });
}

// A name in folder that nothing has; the last one tried when each is taken.
NativeString FreePath(const NativeString& folder, const NativeString& key) {
  NativeString path;
  TryTemporaryNames([&](int attempt) {
    path = LongPathForm(folder + TemporaryName(key, attempt));
    const bool free = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
                      GetLastError() == ERROR_FILE_NOT_FOUND;
    return free ? TNameTried::Made : TNameTried::Taken;
  });
  return path;
}

// How a CreateFileW with CREATE_NEW of a temporary name that failed went.
TNameTried NameTriedAfterCreate() {
  return GetLastError() == ERROR_FILE_EXISTS ? TNameTried::Taken : TNameTried::Failed;
}

struct TTemporary {
  THandle File;
  NativeString Path;
  bool DeleteOnClose = false;  // the disposition is set: a killed run leaves no file
};

// Beside the output, so that the move stays within one volume. Marked for
// deletion at once where the system allows it. Named from the output's
// absolute path: a short relative name in a deep folder needs the long form.
bool CreateTemporaryBeside(const NativeString& output, const NativeString& key, TTemporary& temporary) {
  const NativeString folder = ExtractFilePath(LongPathForm(output));
  RemoveLeftTemporaries(folder, key);
  return TryTemporaryNames([&](int attempt) {
    temporary.Path = LongPathForm(folder + TemporaryName(key, attempt));
    temporary.File = THandle(CreateFileW(temporary.Path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                         FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temporary.File.IsOpen()) return NameTriedAfterCreate();
    temporary.DeleteOnClose = SetDeleteOnClose(temporary.File.Get(), true);
    return TNameTried::Made;
  });
}

// In the system's temporary folder; it is only read back, never renamed.
bool CreateSystemTemporary(TTemporary& temporary) {
  std::vector<wchar_t> folder(MAX_PATH + 1);
  DWORD length;
  while ((length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data())) >= folder.size())
    folder.resize(length + 1);
  if (length == 0) return false;
  return TryTemporaryNames([&](int attempt) {
    temporary.Path = LongPathForm(NativeString(folder.data(), length) +
                                  TemporaryName(std::to_wstring(GetCurrentProcessId()), attempt));
    temporary.File = THandle(CreateFileW(temporary.Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    temporary.DeleteOnClose = temporary.File.IsOpen();
    return temporary.DeleteOnClose ? TNameTried::Made : NameTriedAfterCreate();
  });
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// The file that an open handle reached once links were followed, so that a
// symbolic link at the output path keeps pointing at the new output; path
// itself where the system cannot tell.
NativeString FinalPath(HANDLE file, const NativeString& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    if (length < buffer.size()) return NativeString(buffer.data(), length);
    buffer.resize(length);
  }
}

DWORD LinkCount(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(file, &information) ? information.nNumberOfLinks : 1;
}

TFileHandle ToFileHandle(const THandle& file) { return TFileHandle{reinterpret_cast<std::intptr_t>(file.Get())}; }

class TWin32OutputFile final : public TSteppedOutputFile {
public:
  TWin32OutputFile(NativeString path, TFileHandle input, const TOutputCalls& calls)
      : FPath(std::move(path)), FInput(input), FCalls(calls) {}

  // Removed through its own handle where it can be, which may delete it
  // also where no other could.
  ~TWin32OutputFile() override {
    if (FPlaced) return;
    const bool removed = FTemporary.File.IsOpen() && KeepTemporary(false);
    FTemporary.File.Close();
    if (!removed && !FTemporary.Path.empty()) DeleteFileW(FTemporary.Path.c_str());
  }

  bool Write(std::string_view bytes) override { return WriteAll(FTemporary.File.Get(), bytes); }

private:
  // A folder or a read-only file is refused at once; what another program
  // holds for a moment is waited for. Sharing with every other opener, so
  // that the input (open for reading) is found by its identity.
  TFoundOutput Examine() override {
    FEarlier.Close();
    const NativeString longPath = LongPathForm(FPath);
    const DWORD attributes = GetFileAttributesW(longPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      return TFoundOutput::Refused;
    const bool opened = Retried(FCalls, [&] {
      FEarlier = THandle(CreateFileW(longPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
      return FEarlier.IsOpen();
    });
    if (!opened) return GetLastError() == ERROR_FILE_NOT_FOUND ? TFoundOutput::Nothing : TFoundOutput::Refused;
    // Only a disk file is replaced; what cannot be told apart from the input
    // counts as the input, so that it is never at risk.
    if (GetFileType(FEarlier.Get()) != FILE_TYPE_DISK ||
        (FInput.IsOpen() && IsSameFile(ToFileHandle(FEarlier), FInput, TUnknownIdentity::Same)))
      return TFoundOutput::Refused;
    if (LinkCount(FEarlier.Get()) != 1) return TFoundOutput::SeveralLinks;
    FPath = FinalPath(FEarlier.Get(), FPath);
    return TFoundOutput::OneLink;
  }

  TCreated CreateTemporaryBeside() override {
    FKey = TemporaryKeyBeside(FPath);
    if (::CreateTemporaryBeside(FPath, FKey, FTemporary)) {
      FEarlier.Close();
      return TCreated::Done;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? TCreated::Refused : TCreated::Failed;
  }

  bool CreateSystemTemporary() override { return ::CreateSystemTemporary(FTemporary); }

  // From the disposition's change to the rename a killed run would leave the
  // temporary behind. A close that fails once the output has its name takes
  // the name away again.
  bool PlaceNew(bool& appeared) override {
    const HANDLE file = FTemporary.File.Get();
    std::vector<char> rename = RenameInformation(FPath);
    if (SyncOutputs && !FCalls.Flush(ToFileHandle(FTemporary.File))) return false;
    if (!KeepTemporary(true)) return false;
    FPlaced = Retried(FCalls, [&] {
      return SetFileInformationByHandle(file, FileRenameInfo, rename.data(), static_cast<DWORD>(rename.size()));
    });
    const DWORD error = GetLastError();
    appeared = !FPlaced && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
    if (!FPlaced) {
      KeepTemporary(false);
      return false;
    }
    if (FTemporary.File.Close()) return true;
    FPlaced = !DeleteFileW(LongPathForm(FPath).c_str());
    return false;
  }

  // ReplaceFileW keeps what the header lists; where it cannot serve (the
  // earlier output is gone, or the replacement could not be renamed and both
  // kept their names) the plain move does the replacing. It opens the
  // replacement without sharing, so the temporary's handle is closed first.
  bool Replace() override {
    const HANDLE file = FTemporary.File.Get();
    const NativeString target = LongPathForm(FPath);
    FEarlier.Close();
    if (!FlushFileBuffers(file) || !MayDelete(FCalls, target) || !KeepTemporary(true)) return false;
    if (!FTemporary.File.Close()) return false;
    const wchar_t* temporary = FTemporary.Path.c_str();
    const NativeString backup = FreePath(ExtractFilePath(target), FKey);
    if (Retried(FCalls, [&] { return FCalls.Replace(target.c_str(), temporary, backup.c_str()); })) {
      FPlaced = true;
      Retried(FCalls, [&] { return DeleteFileW(backup.c_str()); });
      return true;
    }
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
      FPlaced = Retried(FCalls, [&] { return MoveFileExW(temporary, target.c_str(), MOVEFILE_WRITE_THROUGH); });
      return FPlaced;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      FPlaced = Retried(FCalls, [&] {
        return MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      });
      return FPlaced;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The earlier output went under the backup's name: it gets its own back.
      Retried(FCalls, [&] { return MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH); });
      return false;
    default:
      return false;
    }
  }

  bool WriteOver() override {
    std::vector<char> buffer(1 << 20);
    TTemporary kept;
    if (!::CreateSystemTemporary(kept)) return false;
    return WriteOverKeeping(FCalls, ToFileHandle(FEarlier), ToFileHandle(FTemporary.File), ToFileHandle(kept.File),
                            buffer) &&
           FEarlier.Close();
  }

  // Changes the temporary's disposition, so that a killed run leaves it or
  // not.
  bool KeepTemporary(bool keep) {
    if (FTemporary.DeleteOnClose == !keep) return true;
    if (!SetDeleteOnClose(FTemporary.File.Get(), !keep)) return false;
    FTemporary.DeleteOnClose = !keep;
    return true;
  }

  NativeString FPath;
  NativeString FKey;  // of the temporaries' names
  TFileHandle FInput;
  TOutputCalls FCalls;
  TTemporary FTemporary;
  bool FPlaced = false;  // the temporary is the output now
  THandle FEarlier;      // what Examine found
};

HANDLE ToHandle(TFileHandle file) { return reinterpret_cast<HANDLE>(file.Value); }

bool ReadSome(TFileHandle file, char* buffer, std::size_t size, std::size_t& count) {
  DWORD done = 0;
  const bool read =
      ReadFile(ToHandle(file), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &done, nullptr);
  count = done;
  return read;
}

bool MoveTo(HANDLE file, std::int64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = offset;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
}

bool FileSize(TFileHandle file, std::int64_t& size) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(ToHandle(file), &value)) return false;
  size = value.QuadPart;
  return true;
}

// A file's end never lies beyond its allocation, so extending it takes its
// room on the disk at once (a sparse file aside).
bool Resize(TFileHandle file, std::int64_t size) {
  return MoveTo(ToHandle(file), size) && SetEndOfFile(ToHandle(file));
}

}  // namespace

const TOutputCalls SystemOutputCalls = {
    .Read = ReadSome,
    .Write = [](TFileHandle file, const char* bytes,
                std::size_t size) { return WriteAll(ToHandle(file), std::string_view(bytes, size)); },
    .Rewind = [](TFileHandle file) { return MoveTo(ToHandle(file), 0); },
    .Size = FileSize,
    .Resize = Resize,
    .Flush = [](TFileHandle file) { return FlushFileBuffers(ToHandle(file)) != FALSE; },
    .Replace =
        [](const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
          const DWORD flags = REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
          return ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr) != FALSE;
        },
    .Wait = [](unsigned long milliseconds) { Sleep(milliseconds); },
};

std::unique_ptr<TSteppedOutputFile> CreateSystemOutputFile(const NativeString& path, TFileHandle input,
                                                           const TOutputCalls& calls) {
  return std::make_unique<TWin32OutputFile>(path, input, calls);
}

std::string_view OutputFilePreamble() {
  return GetACP() == CP_UTF8 ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}
