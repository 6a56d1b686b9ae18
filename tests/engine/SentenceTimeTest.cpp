// The receiver's clock in the account: the time each kind of sentence
// carries, and the log's span, longest gap and the time before its damage,
// across midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/LogAccount.h"
#include "scan/SentenceTime.h"

namespace {

// One case for ReadSentenceTime: a sentence, the time text it should yield, and that time in
// milliseconds since midnight.
struct TTimeCase {
  const char* Legend;
  std::string Sentence;
  const char* Text;  // nullptr: no time
  std::uint32_t Milliseconds;
};

// Milliseconds come from hours, minutes and seconds, e.g. 235959.50 gives 23*3600000 + 59*60000 +
// 59500 = 86399500. Decimals past the third are dropped, so .123456 gives 123. Second 60 is
// accepted, giving 86400000.
const TTimeCase TimeCases[] = {
    {"RMC", "$GNRMC,235959.50,A*3E", "235959.50", 86399500},
    {"GGA, whole seconds", "$GPGGA,123519,4807.038,N*27", "123519", 45319000},
    {"GLL, in its fifth field", "$GPGLL,4916.45,N,12311.12,W,225444,A*31", "225444", 82484000},
    {"ZDA, one decimal", "$GPZDA,000001.5,04,07,2002,00,00*51", "000001.5", 1500},
    {"GNS, three decimals", "$GNGNS,112257.000,,,,,*4F", "112257.000", 40977000},
    {"a leap second", "$BDGST,235960,1*7C", "235960", 86400000},
    {"the time field last", "$GPGGA,123519*57", "123519", 45319000},
    {"six decimals", "$GPGGA,000000.123456,1*00", "000000.123456", 123},
    {"no time in the sentence kind", "$GPGSV,3,1,11,10,63,137,17*70", nullptr, 0},
    {"an empty field, no fix", "$GPRMC,,V*1D", nullptr, 0},
    {"hour 24", "$GPGGA,246000,1*67", nullptr, 0},
    {"minute 60", "$GPGGA,126000,1*67", nullptr, 0},
    {"five digits", "$GPGGA,12351,1*00", nullptr, 0},
    {"a point without decimals", "$GPGGA,123519.,1*00", nullptr, 0},
    {"seven decimals", "$GPGGA,123519.1234567,1*00", nullptr, 0},
    {"a sign", "$GPGGA,+23519,1*00", nullptr, 0},
    {"GLL cut before its time", "$GPGLL,4916.45,N*00", nullptr, 0},
};

TEST(SentenceTime, EachKindGivesTheTimeAsWritten) {
  for (const TTimeCase& c : TimeCases) {
    const auto time = ReadSentenceTime(c.Sentence);
    // ASSERT, not EXPECT: the first case that finds a time where none is due, or none where one
    // is, ends the test.
    ASSERT_EQ(time.has_value(), c.Text != nullptr) << c.Legend;
    if (!time) continue;
    EXPECT_EQ(time->Text(), c.Text) << c.Legend;
    EXPECT_EQ(time->Milliseconds, c.Milliseconds) << c.Legend;
  }
}

// An absent time prints as "none", as in the expected lines of LogCases.
std::string Text(const std::optional<TUtcTime>& time) { return time ? std::string(time->Text()) : "none"; }

// The times of an account, as one line.
std::string Described(const TLogAccount& account) {
  const TLogTime& t = account.Time;
  // The span runs from First to Last, as in "120000 to 120102".
  std::string text = Text(t.First) + " to " + Text(t.Last) + ", gap ";
  // The gap prints in seconds with the time it follows, e.g. "gap 2 after 235959.50" across
  // midnight: 86400000 - 86399500 + 1500 = 2000 ms.
  text += t.Gap ? SecondsText(t.Gap->Milliseconds) + " after " + std::string(t.Gap->After.Text()) : "none";
  // Only reasons with at least one rejected line are printed, in RejectReasons order, with the
  // time before their first and last line.
  for (const TRejectReason reason : RejectReasons)
    if (account.Count(reason) != 0)
      text += ", " + std::string(RejectReasonName(reason)) + " " + Text(t.ReasonFirst[std::size_t(reason)]) + ".." +
              Text(t.ReasonLast[std::size_t(reason)]);
  return text;
}

// A kept sentence, or a rejected line by its reason's name.
TLogAccount AccountOf(const std::vector<std::string>& lines) {
  TLogAccount account;
  for (const std::string& line : lines) {
    // Lines beginning with '$' are kept. Any other line counts as rejected for the reason whose
    // name it equals. A line that names no reason adds nothing.
    if (line.starts_with('$')) {
      account.CountKept(line, false);
      continue;
    }
    for (const TRejectReason reason : RejectReasons)
      if (RejectReasonName(reason) == line) account.CountRejected(reason, {1, 0, 0});
  }
  return account;
}

struct TLogCase {
  const char* Legend;
  std::vector<std::string> Lines;
  const char* Times;
};

// Times that go back are passed over: 183530 after 183531 closes no gap. So is 000001 after
// 120000, so the gap is 5 s to 120005.
const TLogCase LogCases[] = {
    {"no sentence with a time",
     {"short", "$GPGSV,3,1,11,10,63,137,17*70", "$GPRMC,,V*1D"},
     "none to none, gap none, short none..none"},
    {"one time",
     {"$GPGGA,123519,4807.038,N*27", "wrong_checksum"},
     "123519 to 123519, gap none, wrong_checksum 123519..123519"},
    {"equal times", {"$GPGGA,120000,1*00", "$GPRMC,120000,A*00"}, "120000 to 120000, gap none"},
    {"the longest gap, the first of two equal ones",
     {"$GPGGA,120000,1*00", "$GPRMC,120000,A*00", "$GPGGA,120001,1*00", "$GPGGA,120031,1*00", "$GPGGA,120101,1*00",
      "$GPGGA,120102,1*00"},
     "120000 to 120102, gap 30 after 120001"},
    {"across midnight",
     {"$GNRMC,235959.50,A*3E", "$GPZDA,000001.5,04,07,2002,00,00*51", "$GPGGA,000002,1*00"},
     "235959.50 to 000002, gap 2 after 235959.50"},
    {"a clock written a second ahead of the fixes closes no gap",
     {"$GPZDA,183531.00,1*00", "$GPGGA,183530.00,1*00", "$GPZDA,183532.00,1*00", "$GPGGA,183531.00,1*00",
      "$GPZDA,183533.00,1*00"},
     "183531.00 to 183533.00, gap 1 after 183531.00"},
    {"a step back of nearly half a day, and a step ahead",
     {"$GPGGA,120000,1*00", "$GPGGA,000001,1*00", "$GPGGA,120005,1*00"},
     "120000 to 120005, gap 5 after 120000"},
    {"the time before the first and the last line of each reason",
     {"talker", "$GPGGA,080000,1*00", "talker", "comma", "$GPGSV,1*00", "talker", "$GPGLL,1,N,2,E,080005.25,A*00",
      "comma"},
     "080000 to 080005.25, gap 5.25 after 080000, talker none..080000, comma 080000..080005.25"},
};

TEST(LogTime, SpanGapAndTheTimeBeforeEachReason) {
  for (const TLogCase& c : LogCases) EXPECT_EQ(Described(AccountOf(c.Lines)), c.Times) << c.Legend;
}

// Gaps are measured only within one input, while each reason keeps its first line from the
// earliest input and its last from the latest. "short" last appears before any time in input 2, so
// its last time is none.
TEST(LogTime, ABatchKeepsEachInputsGapsToItselfAndEachReasonsFirstAndLastInput) {
  const TLogAccount first = AccountOf({"$GPGGA,100000,1*00", "short", "$GPGGA,100010,1*00"});
  const TLogAccount second = AccountOf({"short", "$GPGGA,235900,1*00", "comma", "$GPGGA,235903,1*00"});
  TLogAccount batch;
  // The second argument numbers the input that the added account came from.
  batch.AddUp(first, 0);
  // An input with no time leaves the span and gap as they are.
  batch.AddUp(AccountOf({"$GPGSV,1*00"}), 1);
  batch.AddUp(second, 2);
  // No gap from 100010 to 235900, which lie in two files.
  EXPECT_EQ(Described(batch), "100000 to 235903, gap 10 after 100000, short 100000..none, comma 235900..235900");
}

}  // namespace
