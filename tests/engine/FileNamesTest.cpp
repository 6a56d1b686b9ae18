#include <gtest/gtest.h>

#include "FileNames.h"

namespace {

struct TPathCase {
  const NativeChar* Input;
  const NativeChar* Output;
  const NativeChar* FileName;
};

const TPathCase PathCases[] = {
    {NATIVE("C:\\logs\\track.nmea"), NATIVE("C:\\logs\\track_T.nmea"), NATIVE("track.nmea")},
    {NATIVE("C:\\logs\\a.b.nmea"), NATIVE("C:\\logs\\a.b_T.nmea"), NATIVE("a.b.nmea")},
    {NATIVE("C:\\logs\\track"), NATIVE("C:\\logs\\track_T"), NATIVE("track")},
    {NATIVE("C:\\logs.old\\track"), NATIVE("C:\\logs.old\\track_T"), NATIVE("track")},
    {NATIVE("C:/logs.old/track"), NATIVE("C:/logs.old/track_T"), NATIVE("track")},
    {NATIVE("/home/me/logs.d/track.nmea"), NATIVE("/home/me/logs.d/track_T.nmea"), NATIVE("track.nmea")},
    {NATIVE("D:track.log"), NATIVE("D:track_T.log"), NATIVE("track.log")},
    {NATIVE("D.x:track"), NATIVE("D.x:track_T"), NATIVE("track")},
    {NATIVE("track."), NATIVE("track_T."), NATIVE("track.")},
    {NATIVE(".nmea"), NATIVE("_T.nmea"), NATIVE(".nmea")},
    {NATIVE(""), NATIVE("_T"), NATIVE("")},
};

TEST(FileNames, PostfixGoesBeforeTheExtensionAndTheNameFollowsTheLastSeparator) {
  for (const TPathCase& c : PathCases) {
    EXPECT_EQ(OutputPath(c.Input, NATIVE("_T")), c.Output) << testing::PrintToString(NativeString(c.Input));
    EXPECT_EQ(ExtractFileName(c.Input), c.FileName) << testing::PrintToString(NativeString(c.Input));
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

}  // namespace
