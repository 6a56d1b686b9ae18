#include <gtest/gtest.h>

#include "system/FileNames.h"

namespace {

struct TPathCase {
  const NativeChar* Input;
  const NativeChar* Output;
  const NativeChar* FileName;
  const NativeChar* Extension;
};

const TPathCase PathCases[] = {
    {NATIVE("C:\\logs\\track.nmea"), NATIVE("C:\\logs\\track_T.nmea"), NATIVE("track.nmea"), NATIVE(".nmea")},
    {NATIVE("C:\\logs\\a.b.nmea"), NATIVE("C:\\logs\\a.b_T.nmea"), NATIVE("a.b.nmea"), NATIVE(".nmea")},
    {NATIVE("C:\\logs\\track"), NATIVE("C:\\logs\\track_T"), NATIVE("track"), NATIVE("")},
    {NATIVE("C:\\logs.old\\track"), NATIVE("C:\\logs.old\\track_T"), NATIVE("track"), NATIVE("")},
    {NATIVE("C:/logs.old/track"), NATIVE("C:/logs.old/track_T"), NATIVE("track"), NATIVE("")},
    {NATIVE("/home/me/logs.d/track.nmea"), NATIVE("/home/me/logs.d/track_T.nmea"), NATIVE("track.nmea"),
     NATIVE(".nmea")},
    {NATIVE("D:track.log"), NATIVE("D:track_T.log"), NATIVE("track.log"), NATIVE(".log")},
    {NATIVE("D.x:track"), NATIVE("D.x:track_T"), NATIVE("track"), NATIVE("")},
    {NATIVE("track."), NATIVE("track_T."), NATIVE("track."), NATIVE(".")},
    {NATIVE(".nmea"), NATIVE("_T.nmea"), NATIVE(".nmea"), NATIVE(".nmea")},
    {NATIVE(""), NATIVE("_T"), NATIVE(""), NATIVE("")},
};

TEST(FileNames, PostfixGoesBeforeTheExtensionAndTheNameAndExtensionFollowTheLastSeparator) {
  for (const TPathCase& c : PathCases) {
    EXPECT_EQ(OutputPath(c.Input, NATIVE("_T")), c.Output) << testing::PrintToString(NativeString(c.Input));
    EXPECT_EQ(ExtractFileName(c.Input), c.FileName) << testing::PrintToString(NativeString(c.Input));
    EXPECT_EQ(ExtractFileExt(c.Input), c.Extension) << testing::PrintToString(NativeString(c.Input));
  }
}

// The window program's own paths split at "\\" and ":" only; a "/" stays
// part of the file name there.
TEST(FileNames, TheSeparatorSetDecidesWhereTheFolderEndsAndTheExtensionBegins) {
  struct TCase {
    const NativeChar* Path;
    NativeStringView Separators;
    const NativeChar* Folder;
    const NativeChar* FileName;
    const NativeChar* WithoutExtension;
  };
  const TCase cases[] = {
      {NATIVE("C:\\Tools\\Vantrel.exe"), ShellSeparators, NATIVE("C:\\Tools\\"), NATIVE("Vantrel.exe"),
       NATIVE("C:\\Tools\\Vantrel")},
      {NATIVE("C:Vantrel.exe"), ShellSeparators, NATIVE("C:"), NATIVE("Vantrel.exe"), NATIVE("C:Vantrel")},
      {NATIVE("C:\\a.b/c"), ShellSeparators, NATIVE("C:\\"), NATIVE("a.b/c"), NATIVE("C:\\a")},
      {NATIVE("C:\\a.b/c"), AnySeparator, NATIVE("C:\\a.b/"), NATIVE("c"), NATIVE("C:\\a.b/c")},
      {NATIVE("C:\\logs.d\\track"), ShellSeparators, NATIVE("C:\\logs.d\\"), NATIVE("track"),
       NATIVE("C:\\logs.d\\track")},
      {NATIVE("track"), AnySeparator, NATIVE(""), NATIVE("track"), NATIVE("track")},
  };
  for (const TCase& c : cases) {
    const NativeString path = c.Path;
    EXPECT_EQ(ExtractFilePath(path, c.Separators), c.Folder) << testing::PrintToString(path);
    EXPECT_EQ(ExtractFileName(path, c.Separators), c.FileName) << testing::PrintToString(path);
    EXPECT_EQ(ChangeFileExt(path, NATIVE(""), c.Separators), c.WithoutExtension) << testing::PrintToString(path);
    EXPECT_EQ(ChangeFileExt(path, NATIVE(".ini"), c.Separators), NativeString(c.WithoutExtension) + NATIVE(".ini"));
  }
}

TEST(FileNames, AnEmptyPostfixNamesTheInputItself) {
  EXPECT_EQ(OutputPath(NATIVE("C:\\logs\\track.nmea"), NATIVE("")), NATIVE("C:\\logs\\track.nmea"));
}

TEST(FileNames, AnOutputFolderTakesTheNameTheOutputWouldHaveHadBesideItsInput) {
  struct TFolderCase {
    const NativeChar* Input;
    const NativeChar* Folder;
    const NativeChar* Output;
  };
#ifdef _WIN32
  const TFolderCase cases[] = {
      {L"C:\\logs.old\\track", L"D:\\out", L"D:\\out\\track_T"},
      {L"C:\\logs\\a.b.nmea", L"D:\\out\\", L"D:\\out\\a.b_T.nmea"},
      {L"track.nmea", L"D:", L"D:track_T.nmea"},
      {L"C:/logs/track.nmea", L"out/", L"out/track_T.nmea"},
  };
#else
  const TFolderCase cases[] = {
      {"/logs.old/track", "/out", "/out/track_T"},
      {"/logs/a.b.nmea", "/out/", "/out/a.b_T.nmea"},
      {"track.nmea", "out", "out/track_T.nmea"},
  };
#endif
  for (const TFolderCase& c : cases)
    EXPECT_EQ(OutputPath(c.Input, NATIVE("_T"), c.Folder), c.Output) << testing::PrintToString(NativeString(c.Input));
}

TEST(FileNames, APostfixMayHoldNothingThatLeavesTheFolder) {
  const struct {
    NativeStringView Text;
    std::optional<NativeChar> Forbidden;
  } cases[] = {
      {NATIVE("_T"), std::nullopt},
      {NATIVE(".clean"), std::nullopt},
      {NATIVE(".."), std::nullopt},  // no separator: the name only gets dots
      {NATIVE(""), std::nullopt},
      {NATIVE("_\u00e9t\u00e9"), std::nullopt},
      {NATIVE("\\..\\..\\x"), NATIVE('\\')},
      {NATIVE("_a/b"), NATIVE('/')},
      {NATIVE("_T:stream"), NATIVE(':')},
      {NATIVE("_<"), NATIVE('<')},
      {NATIVE("_>"), NATIVE('>')},
      {NATIVE("_\""), NATIVE('"')},
      {NATIVE("_|"), NATIVE('|')},
      {NATIVE("_?"), NATIVE('?')},
      {NATIVE("_*"), NATIVE('*')},
      {NATIVE("_\t"), NATIVE('\t')},
      {NATIVE("_\x1f"), NATIVE('\x1f')},
      {NativeStringView(NATIVE("_\0x"), 3), NATIVE('\0')},
      {NATIVE("a*b/c"), NATIVE('*')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindForbiddenNameCharacter(c.Text), c.Forbidden) << testing::PrintToString(NativeString(c.Text));
}

TEST(FileNames, PathLengthCountsCharactersAsWindowsDoes) {
  const struct {
    NativeStringView Path;
    std::size_t Length;
  } cases[] = {
      {NATIVE("C:\\logs\\track.nmea"), 18},
      {NATIVE(""), 0},
#ifdef _WIN32
      {L"\u00e9\u00e9", 2},
      {L"\U0001F6F0", 2},  // a surrogate pair
#else
      {"\xC3\xA9\xC3\xA9", 2},          // é twice
      {"\xE8\x88\xAA\xE8\xB7\xA1", 2},  // two CJK characters
      {"\xF0\x9F\x9B\xB0", 2},          // beyond U+FFFF: a surrogate pair on Windows
      {"\x80\x80\x80", 3},              // stray continuation bytes count one each
      {"\xC3", 1},                      // a sequence cut short
      {"\xC3x", 2},
      {"\xFF\xFE", 2},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(PathLength(c.Path), c.Length) << testing::PrintToString(NativeString(c.Path));
}

}  // namespace
