#include <gtest/gtest.h>

#include <cstdint>
#include <system_error>
#include <vector>

#include "Exception.h"
#include "TestSupport.h"
#include "option.h"

namespace {

// The test program's name names its per-user settings folder.
constexpr wchar_t ProgramName[] = L"option_tests";

class SettingsLocation : public testing::Test {
protected:
  TTempFolder Root;
  std::wstring AppData = Native(Root / "app");
  TAppDataOverride Override{AppData};
};

TEST_F(SettingsLocation, WritableFolderKeepsThePathAndLeavesNoProbe) {
  const std::wstring folder = Native(Root / "work\\");
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteBytes(folder + L"vantrel.ini", "[Option]\r\n");

  EXPECT_EQ(WritableIniFileName(folder + L"vantrel.ini"), folder + L"vantrel.ini");
  EXPECT_EQ(FolderListing(folder), L"vantrel.ini ");
  EXPECT_FALSE(PathExists(AppData)) << "no per-user folder for a writable folder";
}

TEST_F(SettingsLocation, MissingFolderFallsBackToTheCreatedPerUserFolder) {
  const std::wstring deeper = AppData + L"\\roaming";
  TAppDataOverride nested(deeper);
  const std::wstring perUser = deeper + L"\\" + ProgramName + L"\\";

  EXPECT_EQ(WritableIniFileName(Native(Root / "missing\\other.ini")), perUser + L"other.ini");
  EXPECT_EQ(FolderListing(perUser), L"") << "nothing to copy from a missing folder";
}

TEST_F(SettingsLocation, PerUserFolderThatCannotBeMadeRaisesWithItsTrailingBackslash) {
  WriteBytes(Native(Root / "plain.txt"), "a file, not a folder");
  TAppDataOverride belowFile(Native(Root / "plain.txt\\sub"));

  try {
    WritableIniFileName(Native(Root / "missing\\vantrel.ini"));
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), L"Cannot create : " + Native(Root / "plain.txt\\sub\\") + ProgramName + L"\\");
  }
}

TEST_F(SettingsLocation, IniFileNameLiesBesideTheExecutable) {
  std::vector<wchar_t> path(32768);
  const std::wstring executable(path.data(), GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  ASSERT_TRUE(executable.ends_with(L".exe"));
  EXPECT_EQ(GetIniFileName(), executable.substr(0, executable.size() - 4) + L".ini");
}

TEST_F(SettingsLocation, FileHeldOpenWithoutSharingCountsZero) {
  const std::wstring path = Native(Root / "held.ini");
  WriteBytes(path, "[Option]\r\n");
  EXPECT_GT(LatestFileTime(path), 0);

  // Held as a logger holds it: others may read, but it does not share.
  const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LatestFileTime(path), 0);
  CloseHandle(held);
  EXPECT_EQ(LatestFileTime(Native(Root / "absent.ini")), 0);
}

FILETIME FileTimeOf(std::uint64_t ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// 2024-03-01 12:34:56.789 UTC in 100-nanosecond ticks since 1601.
constexpr std::uint64_t March2024 = (1709296496ULL + 11644473600ULL) * 10000000ULL + 7890000ULL;
constexpr std::uint64_t Millisecond = 10000;
constexpr std::uint64_t Hour = 36000000000ULL;

TEST(FileTimeToLocalDateTime, CountsDaysSince1899InLocalTimeToTheMillisecond) {
  const FILETIME utc = FileTimeOf(March2024);
  FILETIME local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  const double offsetDays = (static_cast<double>((std::uint64_t{local.dwHighDateTime} << 32 | local.dwLowDateTime)) -
                             static_cast<double>(March2024)) /
                            (864000000000.0);
  const double expected = 45352 + (((12 * 60 + 34) * 60 + 56) * 1000 + 789) / 86400000.0 + offsetDays;

  EXPECT_NEAR(FileTimeToLocalDateTime(utc), expected, 1e-9);
  EXPECT_EQ(FileTimeToLocalDateTime(FileTimeOf(March2024 + Millisecond - 1)), FileTimeToLocalDateTime(utc))
      << "within one millisecond";
  EXPECT_GT(FileTimeToLocalDateTime(FileTimeOf(March2024 + Millisecond)), FileTimeToLocalDateTime(utc));
  EXPECT_EQ(FileTimeToLocalDateTime(FileTimeOf(0)), 0);
  EXPECT_THROW(FileTimeToLocalDateTime(FileTimeOf(0x8000000000000000ULL)), std::system_error);
}

struct TLatestCase {
  const char* Legend;
  std::uint64_t Creation, LastWrite;
  std::uint64_t Expected;  // the time whose value results; 0 for 0
};

const TLatestCase LatestCases[] = {
    {"creation later than last write", March2024 + Hour, March2024, March2024 + Hour},
    {"last write later than creation", March2024, March2024 + Hour, March2024 + Hour},
    {"the same millisecond", March2024 + Millisecond - 1, March2024, March2024},
    {"no creation time", 0, March2024, March2024},
    {"no times at all", 0, 0, 0},
    {"a creation time beyond the calendar", 0x8000000000000000ULL, March2024, 0},
};

void PrintTo(const TLatestCase& c, std::ostream* out) { *out << c.Legend; }

class LatestFileTimeOf : public testing::TestWithParam<TLatestCase> {};

TEST_P(LatestFileTimeOf, IsTheLaterOfCreationAndLastWrite) {
  const TLatestCase& c = GetParam();
  const double expected = c.Expected ? FileTimeToLocalDateTime(FileTimeOf(c.Expected)) : 0;
  EXPECT_EQ(LatestFileTime(FileTimeOf(c.Creation), FileTimeOf(c.LastWrite)), expected) << c.Legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, LatestFileTimeOf, testing::ValuesIn(LatestCases));

}  // namespace
