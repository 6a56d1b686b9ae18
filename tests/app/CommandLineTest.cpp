// The texts of the intake: the command line it takes apart and the file list
// it puts together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main.h"

namespace {

// One row of the table: the legend streamed into a failure message, the raw command line, and the
// arguments it must split into.
struct TSplitCase {
  const char* Legend;
  const wchar_t* CommandLine;
  std::vector<std::wstring> Expected;
};

// As the rows show, backslashes are never collapsed and a quote only groups, so "D:\in\" ends its
// argument with the backslash kept; an empty command line yields no arguments at all, not even a
// program name.
TEST(SplitCommandLine, BlanksSeparateQuotesGroupAndBackslashesStay) {
  const TSplitCase cases[] = {
      {"program alone", L"Vantrel.exe", {L"Vantrel.exe"}},
      {"quoted program path",
       L"\"C:\\Program Files\\Vantrel\\Vantrel.exe\" a.nmea",
       {L"C:\\Program Files\\Vantrel\\Vantrel.exe", L"a.nmea"}},
      {"several blanks and tabs", L"V.exe  a.nmea \t\tb.nmea  ", {L"V.exe", L"a.nmea", L"b.nmea"}},
      {"a final backslash before a quote", L"V.exe \"D:\\in\\\" a.nmea", {L"V.exe", L"D:\\in\\", L"a.nmea"}},
      {"backslashes before a quote inside", L"V.exe \"a\\\\\" b", {L"V.exe", L"a\\\\", L"b"}},
      {"quotes in the middle of an argument", L"V.exe D:\\\"my logs\"\\a.nmea", {L"V.exe", L"D:\\my logs\\a.nmea"}},
      {"empty quotes", L"V.exe \"\" a.nmea", {L"V.exe", L"", L"a.nmea"}},
      {"an unclosed quote runs to the end", L"V.exe \"a b", {L"V.exe", L"a b"}},
      {"names beyond ASCII", L"V.exe \"\u822A\u8DE1 \u00E9.log\"", {L"V.exe", L"\u822A\u8DE1 \u00E9.log"}},
      {"nothing at all", L"", {}},
  };
  // EXPECT rather than ASSERT, so every row runs and each failure names its row.
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.CommandLine), c.Expected) << c.Legend;
}

// Each name gets a ';' after it, and the last one is dropped only if text would remain: {""} gives
// ";", and {"", "a.nmea"} gives ";a.nmea".
TEST(FileListOf, JoinsTheNamesAndTakesTheFinalSeparatorAwayWhileSomethingIsLeft) {
  const struct {
    const char* Legend;
    std::vector<std::wstring> Names;
    const wchar_t* Expected;
  } cases[] = {
      {"no names", {}, L""},
      {"one name", {L"C:\\logs\\a.nmea"}, L"C:\\logs\\a.nmea"},
      {"in their order", {L"c.nmea", L"a.nmea", L"b.nmea"}, L"c.nmea;a.nmea;b.nmea"},
      {"one empty name keeps its separator", {L""}, L";"},
      {"an empty name among others", {L"", L"a.nmea"}, L";a.nmea"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileListOf(c.Names), c.Expected) << c.Legend;
}

}  // namespace
