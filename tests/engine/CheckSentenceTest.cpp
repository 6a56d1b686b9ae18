#include <gtest/gtest.h>

#include "scan/CheckSentence.h"
#include "scan/LineReasons.h"

namespace {

struct TChecksumCase {
  const char* Legend;
  const char* Candidate;
  bool Expected;
};

const TChecksumCase ChecksumCases[] = {
    {"upper-case digits", "$GPGGA,1*4B", true},
    {"lower-case digits", "$GPGGA,1*4b", true},
    {"wrong value", "$GPGGA,1*4C", false},
    {"single digit below 16", "$GPGGA,A0*B", true},
    {"leading zero", "$GPGGA,A0*0B", true},
    {"blank before a single digit", "$GPGGA,A0* B", true},
    {"blank behind a single digit", "$GPGGA,A0*B ", true},
    {"two blanks", "$GPGGA,1*  ", false},
    {"nothing behind the star", "$GPGGA,1*", false},
    {"two characters behind the checksum", "$GPGGA,1*4BXY", true},
    {"three characters behind: star too far back", "$GPGGA,1*4BXYZ", false},
    {"letter beyond F", "$GPGGA,1*4G", false},
    {"a sign", "$GPGGA,1*+B", false},
    {"no star at all", "$GPGGA,1,4B", false},
    {"first of two stars among the last five counts", "$GPGGA,1*4*4B", false},
    {"a star behind the checksum is not examined", "$GPGGA,1*4B*", true},
    // Two stars among the last five, each place taken in turn: read from the
    // other star, each field would give the other answer.
    {"stars fifth and fourth from the end", "$GPGGA,1**61X", false},
    {"stars fifth and third from the end", "$GPGGA,1*4*55", false},
    {"stars fifth and second from the end", "$GPGGA,1*4B*X", true},
    {"stars fifth from the end and last", "$GPGGA,1*4BX*", true},
    {"stars fourth and third from the end", "$GPGGA,1**61", false},
    {"stars fourth and second from the end", "$GPGGA,0Q*1*0", false},
    {"stars third and second from the end", "$GPGGA,0a**1", false},
    {"stars third from the end and last: a digit is no star", "$GPGGA,A0*B*", false},
    {"earlier star is a checksummed character", "$GP*GA,1*26", true},
    {"first character is never summed", "XGPGGA,1*4B", true},
    {"star in first place sums nothing", "*00xx", true},
    {"star in first place, its digits not those of nothing", "*0300", false},
    {"shorter than five characters", "$*00", false},
    {"empty", "", false},
};

std::ostream& operator<<(std::ostream& out, const TChecksumCase& c) { return out << c.Legend; }

class CheckSentenceTest : public testing::TestWithParam<TChecksumCase> {};

TEST_P(CheckSentenceTest, AcceptsExactlyACorrectChecksumField) {
  const TChecksumCase& c = GetParam();
  EXPECT_EQ(CheckSentence(c.Candidate), c.Expected) << c.Legend << ": " << c.Candidate;
}

// The account reports the written and the computed checksum of a rejected
// line; they must tell the same as the test that rejected it.
TEST_P(CheckSentenceTest, AccountsChecksumPairAgrees) {
  const TChecksumCase& c = GetParam();
  const auto pair = ChecksumPairOf(c.Candidate);
  EXPECT_EQ(pair && pair->Written == pair->Computed, c.Expected) << c.Legend << ": " << c.Candidate;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckSentenceTest, testing::ValuesIn(ChecksumCases));

}  // namespace
