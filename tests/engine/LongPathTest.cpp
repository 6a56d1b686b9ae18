// Windows only: paths past MAX_PATH. The limit is the full path's, so a short
// relative name in a deep current folder needs the \\?\ form as much as a
// long absolute one; Wine opens such paths without it, so the form itself is
// checked here, and the files are converted where Wine can show the rest (no
// path cut short, no name made from a relative folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"
#include "system/FileAccess.h"

namespace fs = std::filesystem;

namespace {

const std::string Sentence = "$GPGGA,1*4B\r\n";

// The current folder while it lives.
class TCurrentFolder {
public:
  explicit TCurrentFolder(const fs::path& folder) : FBefore(fs::current_path()) { fs::current_path(folder); }
  ~TCurrentFolder() { fs::current_path(FBefore); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
  fs::path FBefore;
};

// A folder of exactly length characters below base.
fs::path FolderOfLength(const fs::path& base, std::size_t length) {
  fs::path folder = base;
  while (Native(folder).size() < length) {
    // A separator and at least one character each, none left over.
    const std::size_t remaining = length - Native(folder).size();
    std::size_t part = std::min<std::size_t>(100, remaining - 1);
    if (remaining - part - 1 == 1) --part;
    folder /= std::string(part, 'd');
  }
  fs::create_directories(folder);
  EXPECT_EQ(Native(folder).size(), length);
  return folder;
}

// The runtime's directory iterator stops at MAX_PATH: the system's search,
// in the long form written out here.
std::set<std::wstring> NamesIn(const fs::path& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((L"\\\\?\\" + Native(folder) + L"\\*").c_str(), &found);
  EXPECT_NE(search, INVALID_HANDLE_VALUE) << "cannot list " << folder;
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

struct LongPath : testing::Test {
  void SetUp() override {
    Postfix = NATIVE("_T");
    AbortRequested = false;
  }
  TTempFolder Folder;
};

TEST_F(LongPath, TheLongFormIsTheAbsolutePathOnceThatReachesTheLimit) {
  const fs::path deep = FolderOfLength(Folder.Path(), 245);
  const TCurrentFolder here(deep);
  const NativeString folder = Native(deep);
  const std::wstring temporary = L"~vantrel-1234-1.tmp";
  const struct {
    const char* Legend;
    std::wstring Path;
    std::wstring Expected;
  } cases[] = {
      {"a short name in the deep folder, short in full", L"track.nmea", folder + L"\\track.nmea"},
      {"a short name whose full path reaches the limit", temporary, L"\\\\?\\" + folder + L"\\" + temporary},
      {"the same, with . and .. on the way", L".\\x\\..\\" + temporary, L"\\\\?\\" + folder + L"\\" + temporary},
      {"a long absolute path", folder + L"\\" + temporary, L"\\\\?\\" + folder + L"\\" + temporary},
      {"already in the long form", L"\\\\?\\" + folder + L"\\x", L"\\\\?\\" + folder + L"\\x"},
      {"a share's long path", L"\\\\server\\share\\" + std::wstring(250, 's'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, 's')},
  };
  for (const auto& c : cases) EXPECT_EQ(LongPathForm(c.Path), c.Expected) << c.Legend;
  ASSERT_EQ((folder + L"\\track_T.nmea").size(), 258u) << "the output's own path stays short";
}

// The input, its output, the temporary and the backup of a replaced output,
// and the input's identity under another name, in a folder of 245 characters
// (where the output's name is short, its temporary's long) and in a folder
// nested past 260 named relatively.
TEST_F(LongPath, AFolderNestedPastTheLimitIsConvertedByRelativeAndAbsoluteNames) {
  const fs::path deep = FolderOfLength(Folder.Path(), 245);
  const fs::path deeper = deep / std::string(30, 'f');
  fs::create_directory(deeper);
  const TCurrentFolder here(deep);
  const struct {
    const char* Legend;
    fs::path Folder;
    NativeString Input;
  } cases[] = {
      {"relative, in the current folder", deep, L"track.nmea"},
      {"relative, one folder down", deeper, std::wstring(30, 'f') + L"\\track.nmea"},
      // An input path itself is refused from MAX_PATH characters on.
      {"absolute", deep, Native(deep / "track.nmea")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Legend);
    WriteBytes(c.Folder / "track.nmea", Sentence);
    fs::remove(c.Folder / "track_T.nmea");
    TRecordingUserInterface ui;
    EXPECT_EQ(ConvertFile(ui, c.Input), 1) << "new";
    WriteBytes(c.Folder / "track_T.nmea", "an earlier, longer output\r\n");
    EXPECT_EQ(ConvertFile(ui, c.Input), 1) << "replacing";
    EXPECT_EQ(ReadBytes(c.Folder / "track_T.nmea"), Sentence);
    std::set<std::wstring> expected{L".", L"..", L"track.nmea", L"track_T.nmea"};
    if (c.Folder == deep) expected.insert(std::wstring(30, 'f'));
    EXPECT_EQ(NamesIn(c.Folder), expected) << "nothing is left behind";

    fs::remove(c.Folder / "track_T.nmea");
    fs::create_hard_link(c.Folder / "track.nmea", c.Folder / "track_T.nmea");
    EXPECT_EQ(ConvertFile(ui, c.Input), FileFailed) << "the input under another name";
    EXPECT_EQ(ReadBytes(c.Folder / "track.nmea"), Sentence);
    fs::remove(c.Folder / "track_T.nmea");
  }
}

}  // namespace
