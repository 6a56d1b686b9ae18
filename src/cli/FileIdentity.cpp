#include "FileIdentity.h"

#ifdef _WIN32
#include <windows.h>

#include "system/FileAccess.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::optional<TFileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  return TFileIdentity{information.dwVolumeSerialNumber,
                       (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}
#else
TFileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}
#endif

}  // namespace

std::optional<TFileIdentity> IdentityOf(const NativeString& path) {
#ifdef _WIN32
  // No access asked: the identity of a file that another program holds
  // shut can still be read. FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
  const HANDLE file = CreateFileW(LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
#else
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
#endif
}

std::optional<TFileIdentity> StandardOutputIdentity() {
#ifdef _WIN32
  return IdentityOfHandle(GetStdHandle(STD_OUTPUT_HANDLE));
#else
  // A terminal or /dev/null takes any number of streams unharmed.
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0 || S_ISCHR(status.st_mode)) return std::nullopt;
  return IdentityOfStatus(status);
#endif
}
