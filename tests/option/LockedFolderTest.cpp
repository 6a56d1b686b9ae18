#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Exception.h"
#include "TestSupport.h"
#include "option.h"

namespace {

constexpr wchar_t ProgramName[] = L"option_locked_tests";

// The folder that CTest made unwritable, holding settings.ini; its Unix path
// comes in VANTREL_LOCKED_FOLDER and Wine maps / to Z:\.
std::wstring LockedFolderPath() {
  std::vector<wchar_t> unix(32768);
  const DWORD length = GetEnvironmentVariableW(L"VANTREL_LOCKED_FOLDER", unix.data(), static_cast<DWORD>(unix.size()));
  std::wstring folder = L"Z:" + std::wstring(unix.data(), length) + L"\\";
  for (wchar_t& c : folder)
    if (c == L'/') c = L'\\';
  return length ? folder : std::wstring();
}

std::uint64_t Ticks(const FILETIME& time) { return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }
FILETIME FileTimeOf(std::uint64_t ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

class LockedFolder : public testing::Test {
protected:
  void SetUp() override {
    if (Folder.empty()) GTEST_SKIP() << "VANTREL_LOCKED_FOLDER is not set: run this program through CTest";
    const std::wstring probe = Folder + L"probe.tmp";
    const HANDLE created = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      CloseHandle(created);
      DeleteFileW(probe.c_str());
      GTEST_SKIP() << "the folder can be written: run this program through lock-folder.sh run";
    }
    ASSERT_TRUE(PathExists(Source)) << "the fixture's settings file is missing";
  }

  // The later of the settings file's creation and last-write times.
  std::uint64_t SourceTicks() const {
    FILETIME creation{}, access{}, write{};
    const HANDLE source =
        CreateFileW(Source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(GetFileTime(source, &creation, &access, &write));
    CloseHandle(source);
    return std::max(Ticks(creation), Ticks(write));
  }

  // Gives the per-user copy both times at the given distance from the
  // settings file's later time.
  void WritePerUserFile(std::int64_t ticksAfterSource) {
    std::filesystem::create_directories(PerUser);
    WriteBytes(Target, "per-user");
    const FILETIME when = FileTimeOf(SourceTicks() + ticksAfterSource);
    const HANDLE target = CreateFileW(Target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(target, &when, nullptr, &when));
    CloseHandle(target);
  }

  const std::wstring Folder = LockedFolderPath();
  const std::wstring Source = Folder + L"settings.ini";
  TTempFolder Root;
  const std::wstring AppData = Native(Root / "app");
  TAppDataOverride Override{AppData};
  const std::wstring PerUser = AppData + L"\\" + ProgramName + L"\\";
  const std::wstring Target = PerUser + L"settings.ini";
};

TEST_F(LockedFolder, SettingsFileIsCopiedIntoTheCreatedPerUserFolder) {
  EXPECT_EQ(WritableIniFileName(Source), Target);
  EXPECT_EQ(ReadBytes(Target), ReadBytes(Source));
}

TEST_F(LockedFolder, PerUserFileIsReplacedOnlyWhenOlder) {
  constexpr std::int64_t Hour = 36000000000LL;
  constexpr std::int64_t Millisecond = 10000;
  // The fixture puts the settings file's time inside a millisecond, so that
  // times less than a millisecond older can lie in the same millisecond.
  const std::int64_t intoItsMillisecond = static_cast<std::int64_t>(SourceTicks() % Millisecond);
  ASSERT_GE(intoItsMillisecond, 2) << "the settings file's time lies on a millisecond boundary";
  const struct {
    const char* Legend;
    std::int64_t TicksAfterSource;
    bool Copied;
  } cases[] = {
      {"an hour older", -Hour, true},
      {"a millisecond older", -Millisecond, true},
      {"as old", 0, false},
      {"older by less than a millisecond", -1, false},
      {"older, at the start of the same millisecond", -intoItsMillisecond, false},
      {"older, at the end of the millisecond before", -intoItsMillisecond - 1, true},
      {"an hour newer", Hour, false},
  };
  for (const auto& c : cases) {
    WritePerUserFile(c.TicksAfterSource);
    EXPECT_EQ(WritableIniFileName(Source), Target) << c.Legend;
    EXPECT_EQ(ReadBytes(Target) == ReadBytes(Source), c.Copied) << c.Legend;
  }
}

TEST_F(LockedFolder, SettingsFileHeldOpenWithoutSharingIsNotCopied) {
  // Held as a logger holds it: others may read, but it does not share.
  const HANDLE held = CreateFileW(Source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WritableIniFileName(Source), Target);
  CloseHandle(held);
  EXPECT_TRUE(PathExists(PerUser));
  EXPECT_FALSE(PathExists(Target));
}

TEST_F(LockedFolder, AbsentSettingsFileGivesThePerUserPathWithoutAFile) {
  EXPECT_EQ(WritableIniFileName(Folder + L"other.ini"), PerUser + L"other.ini");
  EXPECT_EQ(FolderListing(PerUser), L"");
}

TEST_F(LockedFolder, FailedCopyRaisesWithTheTarget) {
  std::filesystem::create_directories(Target);  // a folder where the copy should go
  try {
    WritableIniFileName(Source);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), L"Cannot Copy : " + Target);
  }
}

}  // namespace

namespace {

// A settings file beside a program on a CD or a locked share is read-only;
// its per-user copy must still take the saves.
TEST_F(LockedFolder, AReadOnlySettingsFileGivesAWritableCopy) {
  const DWORD attributes = GetFileAttributesW(Source.c_str());
  ASSERT_TRUE(SetFileAttributesW(Source.c_str(), attributes | FILE_ATTRIBUTE_READONLY));
  const std::wstring copy = WritableIniFileName(Source);
  SetFileAttributesW(Source.c_str(), attributes);
  EXPECT_EQ(copy, Target);
  EXPECT_EQ(ReadBytes(Target), ReadBytes(Source));
  EXPECT_FALSE(GetFileAttributesW(Target.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(WritePrivateProfileStringW(L"Option", L"Postfix", L"_saved", Target.c_str()));
}

}  // namespace
