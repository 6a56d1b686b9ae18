// Windows only: the tool's own wildcard test on long names.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "WildcardPattern.h"

namespace {

struct TPatternCase {
  const char* Legend;
  std::wstring Name;
  std::wstring Pattern;
  bool Matches;
};

const TPatternCase PatternCases[] = {
    {"an extension", L"track.nmea", L"*.nmea", true},
    {"a longer extension than the pattern's, as a short name would match", L"track_T.nmea", L"*.nme", false},
    {"a long name that looks like a short one", L"TRACK_~1.NME", L"*.nme", true},
    {"a short name's ~ in the pattern, against a long name", L"track_T.nmea", L"TRACK_~1.NME", false},
    {"case ignored", L"Track.NMEA", L"*.nmea", true},
    {"case ignored beyond ASCII", L"résumé déjà.log", L"RÉSUMÉ DÉJÀ.*", true},
    {"case ignored as the file system does, whatever the locale", L"file.log", L"FILE.LOG", true},
    {"? is one character", L"log1.nmea", L"log?.nmea", true},
    {"? is exactly one character", L"log10.nmea", L"log?.nmea", false},
    {"? is not none", L"log.nmea", L"log?.nmea", false},
    {"* is also none", L"log.nmea", L"log*.nmea", true},
    {"* at the end takes the rest", L"day 1.nmea.bak", L"day*", true},
    {"the whole name must match", L"x.nmea.bak", L"*.nmea", false},
    {"a later * after a failed try of an earlier one", L"abxbyd", L"a*b?d", true},
    {"no character for the last literal", L"abxby", L"a*b?d", false},
    {"runs of *", L"abc", L"a**c", true},
    {"a name without the pattern's literal", L"track.log", L"*.nmea", false},
    {"a file named -", L"-", L"?", true},
    {"beyond one character", L"ab", L"?", false},
    {"an empty pattern", L"a", L"", false},
    {"*.* takes a name without an extension, as the system's dir does", L"README", L"*.*", true},
    {"*. takes only names without an extension", L"README", L"*.", true},
    {"*. leaves names with one", L"track.nmea", L"*.", false},
    {"the added dot is only for a pattern that wants it", L"abcde", L"?????", true},
    {"no added dot where the name has one", L"a.b", L"a.b.", false},
    {"Japanese", L"航跡 2.nmea", L"航跡 ?.nmea", true},
};

void PrintTo(const TPatternCase& c, std::ostream* out) { *out << c.Legend; }

class WildcardPatternTest : public testing::TestWithParam<TPatternCase> {};

TEST_P(WildcardPatternTest, MatchesTheLongNameOnly) {
  const TPatternCase& c = GetParam();
  EXPECT_EQ(MatchesWildcardPattern(c.Name, c.Pattern), c.Matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardPatternTest, testing::ValuesIn(PatternCases));

}  // namespace
