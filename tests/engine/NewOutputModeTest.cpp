// A new output is made as any new file of the user's is: the permissions the
// umask leaves of 666, and the process's owner, whatever its input's are.
// POSIX only: on Windows a new file takes its folder's security.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"

namespace {

// Sets the umask while it lives.
class TUmask {
public:
  explicit TUmask(mode_t mask) : FPrevious(umask(mask)) {}
  TUmask(const TUmask&) = delete;
  TUmask& operator=(const TUmask&) = delete;
  ~TUmask() { umask(FPrevious); }

private:
  mode_t FPrevious;
};

struct stat StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(NewOutput, TakesTheModeTheUmaskLeavesAndTheProcesssOwner) {
  const TTempFolder folder;
  const std::filesystem::path input = folder / "in.nmea";
  WriteBytes(input, "$GPGGA,1*4B\r\n");
  // An input of other permissions, and where the tests run as root of
  // another owner, so that an output made after its input shows.
  ASSERT_EQ(chmod(input.c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(input.c_str(), 65534, 65534), 0);
  }
  const struct stat folderStatus = StatusOf(folder.Path());
  // A folder with the set-group-ID bit gives its group to new files.
  const gid_t group = (folderStatus.st_mode & S_ISGID) != 0 ? folderStatus.st_gid : getegid();

  Postfix = NATIVE("_T");
  AbortRequested = false;
  for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{027}}) {
    const TUmask umaskSet(mask);
    TRecordingUserInterface ui;
    ASSERT_EQ(ConvertFile(ui, Native(input)), 1) << "umask " << std::oct << mask;
    const struct stat output = StatusOf(folder / "in_T.nmea");
    EXPECT_EQ(output.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
    EXPECT_EQ(output.st_uid, geteuid()) << "as root: " << root;
    EXPECT_EQ(output.st_gid, group) << "as root: " << root;
    std::filesystem::remove(folder / "in_T.nmea");
  }
}

}  // namespace
