// The account the scan keeps of an input: every examined line's fate, line
// number and offset, the address fields and the bytes, on every scan path,
// for a scan resumed behind each sentence and one that goes through, against
// the plain restatement of the rules.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ReferenceAccount.h"
#include "ScanPathTest.h"
#include "TestFiles.h"
#include "scan/SentenceRules.h"
#include "scan/SentenceScanner.h"

namespace {

// Both sentences pass every check, as the "kept" cases below show; Rmc appended to a line behind
// Gga makes that line end as a tail.
const std::string Gga = "$GPGGA,1*4B";
const std::string Rmc = "$GNRMC,X*21";

// Accepts every sentence; with stopBehindEach, Take answers false, which is what the
// ResumedBehindEachSentence mode relies on to make the scan come back after each sentence and be
// called again.
class TAnySentence final : public TSentenceSink {
public:
  explicit TAnySentence(bool stopBehindEach) : FStop(stopBehindEach) {}
  bool Take(std::string_view) override { return !FStop; }

private:
  bool FStop;
};

// The account alone skips the bytes of the lines the scan passes over.
enum class TScanMode { ResumedBehindEachSentence, Through, WithoutRejects };

// The account of the file's scan, and its rejects; the scan reads it to its
// end.
Reference::TAccounted AccountOfFile(const std::filesystem::path& path, TScanMode mode) {
  Reference::TAccounted result;
  Reference::TRecordedRejects rejects;
  {
    // A null rejects pointer gives the WithoutRejects mode. The inner braces end this scope before
    // the rejects are copied into the result below.
    const TLogAccountScope accounting(result.Account, mode == TScanMode::WithoutRejects ? nullptr : &rejects);
    EXPECT_TRUE(OpenInputFile(Native(path)));
    TAnySentence sink(mode == TScanMode::ResumedBehindEachSentence);
    std::string candidate;
    // Each call scans on from where the last one stopped; the loop stops only at InputEnd, so
    // every byte of the file has passed through the account.
    while (ReadSentencesInBlock(InputFile, candidate, sink) != TScanStep::InputEnd) {
    }
    CloseFile(InputFile);
    // True only once the scan has reached the input's end, as CoversOnlyAnInputReadToItsEnd shows.
    EXPECT_TRUE(accounting.InputCovered());
  }
  result.Rejects = rejects.Lines;
  result.Repaired = rejects.Repaired;
  return result;
}

// Spells out all of an account for a failure message: the kept and tail counts, each reason's
// count and first line and offset, the address fields, the byte counts, the time span and gap,
// then one indented line per reject.
std::string Described(const Reference::TAccounted& accounted) {
  const TLogAccount& a = accounted.Account;
  std::string text = "kept " + std::to_string(a.Kept) + ", tails " + std::to_string(a.Tails) + ",";
  for (const TRejectReason reason : RejectReasons)
    text += " " + std::string(RejectReasonName(reason)) + " " + std::to_string(a.Count(reason)) + " at line " +
            std::to_string(a.FirstOf(reason).Line) + " offset " + std::to_string(a.FirstOf(reason).Offset) + ",";
  for (const auto& [address, count] : a.Addresses.Sorted()) text += " " + address + " " + std::to_string(count);
  text += ", bytes " + std::to_string(a.InputBytes) + " " + std::to_string(a.CandidateBytes) + " " +
          std::to_string(a.NonPrintableBytes);
  // An absent time prints as "none", so an account without any time still compares readably.
  const auto time = [](const std::optional<TUtcTime>& t) { return t ? std::string(t->Text()) : "none"; };
  text += ", time " + time(a.Time.First) + " to " + time(a.Time.Last) + " gap " +
          (a.Time.Gap ? std::to_string(a.Time.Gap->Milliseconds) + " ms after " + time(a.Time.Gap->After) : "none");
  for (const auto& line : accounted.Rejects)
    text += "\n  " + std::to_string(line.Line) + " " + std::to_string(line.Offset) + " " + line.Reason;
  return text;
}

// Without the candidates, which a cut line's restatement cannot know.
std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> Spots(const Reference::TAccounted& accounted) {
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> spots;
  for (const auto& line : accounted.Rejects) spots.emplace_back(line.Line, line.Offset, line.Reason);
  return spots;
}

// Both scans of input keep the account of the restatement.
void ExpectReferenceAccount(const std::string& input, const char* legend, bool compareCandidates = true) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  const Reference::TAccounted expected = Reference::Account(input, MaxSentenceLength);
  for (const TScanMode mode : {TScanMode::ResumedBehindEachSentence, TScanMode::Through}) {
    const Reference::TAccounted got = AccountOfFile(folder / "in.nmea", mode);
    const char* modeName = mode == TScanMode::Through ? "scanned through" : "resumed behind each sentence";
    // Account and spots are checked in one expectation so a mismatch prints both full descriptions
    // together.
    EXPECT_TRUE(got.Account == expected.Account && Spots(got) == Spots(expected))
        << legend << ", " << modeName << "\ngot:      " << Described(got) << "\nexpected: " << Described(expected);
    // The callers turn this off for cut lines, whose candidates the restatement cannot know.
    if (compareCandidates) {
      EXPECT_EQ(got.Rejects, expected.Rejects) << legend << ", " << modeName;
    }
    EXPECT_EQ(got.Repaired, expected.Repaired) << legend << ", " << modeName;
  }
  const Reference::TAccounted alone = AccountOfFile(folder / "in.nmea", TScanMode::WithoutRejects);
  EXPECT_TRUE(alone.Account == expected.Account)
      << legend << ", without rejects\ngot:      " << Described(alone) << "\nexpected: " << Described(expected);
}

struct TFateCase {
  const char* Legend;
  std::string Input;
  std::vector<std::string> Fates;  // of the examined lines in order: "kept", "tail" or the reason
};

std::ostream& operator<<(std::ostream& out, const TFateCase& c) { return out << c.Legend; }

// Three times the longest sentence, so a line of "$" followed by Junk is always too long; the
// cases that use it end as "cut", or as "tail" or "unended".
const std::string Junk(3 * MaxSentenceLength, 'x');

// A line without "$" is not examined and gets no fate, so "a line without a dollar is not
// examined" lists only the one for Gga.
const TFateCase FateCases[] = {
    {"kept, CR LF", Gga + "\r\n", {"kept"}},
    {"kept, LF", Gga + "\n", {"kept"}},
    {"kept, CR", Gga + "\r", {"kept"}},
    {"kept, LF CR", Gga + "\n\r", {"kept"}},
    {"a tail", "$GP" + Gga + "\r\n", {"tail"}},
    {"two on a line: the tail", Gga + Rmc + "\n", {"tail"}},
    {"short", "$GPGGA*4B\n", {"short"}},
    {"talker", "$XPGGA,1*54\n", {"talker"}},
    {"lower-case talker", "$gPGGA,1*6B\n", {"talker"}},
    {"comma", "$GPGGAX,1*13\n", {"comma"}},
    {"no checksum", "$GPGGA,1,2,3\n", {"no_checksum"}},
    {"the star too far back", Gga + "XYZ\n", {"no_checksum"}},
    {"a letter for a digit", "$GPGGA,1*4G\n", {"bad_digits"}},
    {"nothing behind the star", "$GPGGA,12*\n", {"bad_digits"}},
    {"blanks behind the star", "$GPGGA,1*  \n", {"bad_digits"}},
    {"wrong checksum", "$GPGGA,1*4C\r\n", {"wrong_checksum"}},
    {"the whole line fails first: talker, though a later dollar", "$XP$GPGG*00\n", {"talker"}},
    {"unended", Gga + "\r\n" + Rmc, {"kept", "unended"}},
    {"binary bytes dropped inside", "$GPG\x01\xB5GA,1*4B\r\n", {"kept"}},
    {"binary bytes and no star", "\xB5\x62$\x01GPGGA,12,3\x02\n", {"no_checksum"}},
    {"binary bytes leave it short", "$\x01\x02\x03\x04\x05\x06\x07\x08GPG*\n", {"short"}},
    {"a line without a dollar is not examined", "GPGGA,1*4B\r\n\r\n" + Gga + "\n", {"kept"}},
    {"a cut line", "$" + Junk + "\n" + Gga + "\n", {"cut", "kept"}},
    {"a cut line with a later dollar", "$" + Junk + "$GPGGA,1\n" + Gga + "\n", {"cut", "kept"}},
    {"a cut line whose tail is kept", "$" + Junk + Gga + "\n", {"tail"}},
    {"a cut line without a line end", "$" + Junk, {"unended"}},
    {"a cut line with binary bytes behind its cut", "$" + Junk + "\x01\x02$GPGGA,1\n", {"cut"}},
    {"a cut line whose rest holds binary bytes and no star", "$" + Junk + "$\x01GPGGA,123,456\n", {"cut"}},
};

// Each fate case runs once on every scan path in ScanPaths.
class ScanAccountFates : public TOnScanPathTest<std::tuple<TScanPath, TFateCase>> {};

// The fates are split as the scan counts them: "kept" and "tail" both add to Kept, "tail" also
// adds to Tails, and every other fate is an expected reject reason in order. For {"cut", "kept"}
// that gives reasons {"cut"}, Kept 1 and Tails 0.
TEST_P(ScanAccountFates, EachLineEndsAsTheRulesSay) {
  const TFateCase& c = std::get<1>(GetParam());
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", c.Input);
  const Reference::TAccounted got = AccountOfFile(folder / "in.nmea", TScanMode::Through);
  std::vector<std::string> reasons;
  for (const auto& line : got.Rejects) reasons.push_back(line.Reason);
  std::vector<std::string> expectedReasons;
  std::uint64_t kept = 0;
  std::uint64_t tails = 0;
  for (const std::string& fate : c.Fates) {
    if (fate == "kept" || fate == "tail") {
      ++kept;
      tails += fate == "tail";
    } else {
      expectedReasons.push_back(fate);
    }
  }
  EXPECT_EQ(reasons, expectedReasons) << c.Legend;
  EXPECT_EQ(got.Account.Kept, kept) << c.Legend;
  EXPECT_EQ(got.Account.Tails, tails) << c.Legend;
  // Candidates are compared only for cases whose legend has no "cut".
  ExpectReferenceAccount(c.Input, c.Legend, std::string(c.Legend).find("cut") == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanAccountFates,
                         testing::Combine(testing::ValuesIn(ScanPaths), testing::ValuesIn(FateCases)),
                         [](const testing::TestParamInfo<ScanAccountFates::ParamType>& info) {
                           // Names read as the scan path's name and the case's index, so a failure
                           // names both.
                           return std::string(ScanPathName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
                         });

class ScanAccountOnPath : public TOnScanPathTest<TScanPath> {};

INSTANTIATE_TEST_SUITE_P(Paths, ScanAccountOnPath, testing::ValuesIn(ScanPaths),
                         [](const testing::TestParamInfo<TScanPath>& info) {
                           return std::string(ScanPathName(info.param));
                         });

// Line ends of every kind, a CR LF cut by the block border, lines that
// span blocks with binary bytes in them: the line numbers and offsets of the
// restatement.
TEST_P(ScanAccountOnPath, CountsLinesAsAnEditorDoes) {
  // A wrong checksum rejects each copy, so the line and offset of each are recorded and the line
  // counting can be checked against the restatement.
  const std::string bad = "$GPGGA,1*4C";
  ExpectReferenceAccount(bad + "\r\n\r" + bad + "\n\n\r" + bad + "\r\r\n" + bad, "every line end");
  // The CR lands at index place - 1, from BlockSize - 4 to BlockSize; at BlockSize - 1 the CR is
  // the last byte of the first BlockSize bytes and its LF is the next.
  for (std::size_t place = BlockSize - 3; place <= BlockSize + 1; ++place) {
    const std::string padding = std::string(place - 1, 'x');
    ExpectReferenceAccount(padding + "\r\n" + bad + "\n", "a CR LF at the block border");
    ExpectReferenceAccount(padding + "\r" + bad + "\r\n" + bad + "\n", "a CR at the block border");
    // The leading "$" makes this padding part of one examined line that reaches the border.
    ExpectReferenceAccount("$" + padding + "\r\n" + bad + "\n", "a long line to the block border");
  }
  // The 9000 bytes of 0x01 sit between "$GP" and the rest of Gga; as in "binary bytes dropped
  // inside", such bytes are dropped.
  ExpectReferenceAccount("$GP" + std::string(9000, '\x01') + "GGA,1*4B\r\n" + bad + "\r\n",
                         "binary bytes across blocks");
}

// The extent of the damage in a small log: the last line of each reason,
// the rejected lines by address field, the runs of them, the longest
// stretch without a sentence and the repaired sentence, as counted by hand.
TEST_P(ScanAccountOnPath, TellsTheExtentOfTheDamage) {
  const std::string input = Gga + "\r\n" +           // 1 at 0
                            "$GPGGA,1*4C\r\n" +      // 2 at 13
                            "noise\r\n" +            // 3 at 26
                            "$XPGGA,1*54\r\n" +      // 4 at 33
                            Gga + "\r\n" +           // 5 at 46
                            "$GPG\x01GA,1*4B\r\n" +  // 6 at 59, repaired
                            "$GPGGA,1*4C\r\n" +      // 7 at 73
                            "$GP\r\n";               // 8 at 86
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  const Reference::TAccounted got = AccountOfFile(folder / "in.nmea", TScanMode::Through);
  const TLogAccount& a = got.Account;
  using TCounts = std::vector<std::pair<std::string, std::uint64_t>>;
  // The third field is the index of the input in a batch, 0 for a single scan; AddUp in the
  // LogAccount test sets it to 1.
  EXPECT_EQ(a.FirstOf(TRejectReason::WrongChecksum), (TLineSpot{2, 13, 0}));
  EXPECT_EQ(a.LastOf(TRejectReason::WrongChecksum), (TLineSpot{7, 73, 0}));
  EXPECT_EQ(a.LastOf(TRejectReason::Short), (TLineSpot{8, 86, 0}));
  EXPECT_EQ(a.AddressesOf(TRejectReason::WrongChecksum).Sorted(), (TCounts{{"GPGGA", 2}}));
  EXPECT_EQ(a.AddressesOf(TRejectReason::Talker).Sorted(), (TCounts{{"XPGGA", 1}}));
  // The short "$GP" has no whole address field and is counted under "other".
  EXPECT_EQ(a.AddressesOf(TRejectReason::Short).Sorted(), (TCounts{{"other", 1}}));
  EXPECT_EQ(a.Runs.Count, 2u);
  EXPECT_EQ(a.Runs.Longest, (TLineSpot{2, 13, 0}));
  EXPECT_EQ(a.Runs.LongestLines, 2u);
  EXPECT_EQ(a.Stretch, (TStretch{33, 3, 13, 0}));
  EXPECT_EQ(a.Repaired.Count, 1u);
  EXPECT_EQ(a.Repaired.First, (TLineSpot{6, 59, 0}));
  EXPECT_EQ(got.Repaired, (std::vector<Reference::TRejected>{{6, 59, "repaired", Gga, "$GPG\x01GA,1*4B", true}}));
  ExpectReferenceAccount(input, "the extent");

  // Without a sentence the stretch is the whole input; a tail that lost
  // bytes only before its "$" is no repair.
  ExpectReferenceAccount("noise\n$GPGGA,1*4C\nxy", "no sentence");
  // Only the "$" and bytes before "GP" precede Gga here, so the kept line is a tail and not a
  // repair.
  ExpectReferenceAccount("$\x01GP" + Gga + "\n", "a tail behind the removed bytes");
  // A kept line's CR LF across the block border.
  for (std::size_t padding = BlockSize - 15; padding <= BlockSize - 11; ++padding)
    ExpectReferenceAccount(std::string(padding, 'x') + "\n" + Gga + "\r\nnoise\r\n" + Gga + "\r\n",
                           "a kept line's CR LF at the block border");
}

// Lines that begin with "!" and are shaped as sentences are counted apart
// from the examined lines, also where they cross a block's border.
TEST_P(ScanAccountOnPath, CountsEncapsulatedSentencesApart) {
  const std::string ais = "!AIVDM,1,1,,A,13aG,0*2D";
  // Only the first two lines are counted as encapsulated; the others each break one shape rule,
  // and only "!AIVDM,1$GPGGA", through its "$", becomes an examined line.
  const std::string input = ais + "\r\n" + "!AIVDO,1*00\n" +  // a sum is not checked
                            "!AIVDM,1$GPGGA\n" +              // an examined line
                            "x!AIVDM,1,1*00\n" +              // "!" not first
                            "!AIVDM,1,1*0\x01\n" +            // not printable
                            "!AIVDM1,1*00\n" +                // no "," seventh
                            "!AIVDM,1,1\n" +                  // no checksum field
                            "!AIVDM,1,1*00";                  // no line end
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  const Reference::TAccounted got = AccountOfFile(folder / "in.nmea", TScanMode::Through);
  EXPECT_EQ(got.Account.Encapsulated.Lines, 2u);
  EXPECT_EQ(got.Account.Encapsulated.Addresses.Sorted(),
            (std::vector<std::pair<std::string, std::uint64_t>>{{"AIVDM", 1}, {"AIVDO", 1}}));
  // Encapsulated lines stay out of Lines(), which here counts just the one examined line.
  EXPECT_EQ(got.Account.Lines(), 1u);
  ExpectReferenceAccount(input, "encapsulated");
  // Eleven paddings, BlockSize - 30 to BlockSize by 3, move the encapsulated and examined lines
  // across the border.
  for (std::size_t padding = BlockSize - 30; padding <= BlockSize; padding += 3)
    ExpectReferenceAccount(std::string(padding, 'x') + "\r\n" + ais + "\r\n" + Gga + "\n!AIVDM,1$\n" + ais + "\n",
                           "encapsulated across the block border");
}

// The mix of the scanner's own agreement test, with each kind of damage.
TEST_P(ScanAccountOnPath, AgreesWithTheRestatementAtEveryOffset) {
  const std::string lines[] = {Gga,
                               Rmc,
                               "$GPGSV,3,1,11,10,63,137,17,07,61,098,15,05,59,290,20,08,54,157,30*70",
                               "$BDGSV,1,1*44",
                               "$XPGGA,1*54",
                               "$GPGGA,1,2,3",
                               "$GP",
                               "$GPGGA,1*4G",
                               "$GNRMC,235959.50,A*3E",
                               "$GPGLL,4916.45,N,12311.12,W,225444,A*31"};
  std::string input;
  // Each step puts shift % 71 bytes of "x" and a CR LF, LF or CR in turn before a sentence, then
  // damages it by the remainders: a 0x01 inside, a run of 0x02 and a "$" in front, a second copy
  // inside, or the last checksum digit with its low bit flipped. At shift 2, for one, the GSV
  // sentence gets 2 "x", a CR, and 2 bytes of 0x02 with a "$" in front.
  for (std::size_t shift = 0; shift < 300; ++shift) {
    const std::string& sentence = lines[shift % std::size(lines)];
    input += std::string(shift % 71, 'x') + (shift % 3 == 0 ? "\r\n" : shift % 3 == 1 ? "\n" : "\r");
    std::string line = sentence;
    if (shift % 5 == 1) line.insert(shift % line.size(), 1, '\x01');
    if (shift % 7 == 2) line.insert(0, std::string(shift, '\x02') + "$");
    if (shift % 11 == 3) line.insert(shift % line.size(), sentence);
    if (shift % 13 == 4) line[line.size() - 1] ^= 1;
    input += line + (shift % 2 == 0 ? "\r\n" : "\r");
  }
  // The input ends on Gga without a line end, so the last line is unended.
  input += Gga;
  ExpectReferenceAccount(input, "the mix");
}

TEST_P(ScanAccountOnPath, RealLogsKeepTheAccountOfTheRestatement) {
  // Every ".log" file in the test data folder is checked; other files are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(TestDataFile(""))) {
    if (entry.path().extension() != ".log") continue;
    ExpectReferenceAccount(ReadBytes(entry.path()), entry.path().filename().string().c_str());
  }
}

TEST(ScanAccount, AnEmptyInputHasAnEmptyAccount) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", "");
  const Reference::TAccounted got = AccountOfFile(folder / "in.nmea", TScanMode::Through);
  EXPECT_TRUE(got.Account == TLogAccount{});
}

// Two sentences are read, but the input is covered only after the third call reaches the end.
TEST(ScanAccount, CoversOnlyAnInputReadToItsEnd) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", Gga + "\n" + Rmc + "\n");
  TLogAccount account;
  const TLogAccountScope accounting(account, nullptr);
  ASSERT_TRUE(OpenInputFile(Native(folder / "in.nmea")));
  std::string sentence;
  ReadSentence(InputFile, sentence);
  EXPECT_FALSE(accounting.InputCovered());
  ReadSentence(InputFile, sentence);
  ReadSentence(InputFile, sentence);
  EXPECT_TRUE(accounting.InputCovered());
  CloseFile(InputFile);
  EXPECT_EQ(account.Kept, 2u);
}

TEST(LogAccount, ABatchAddsUpAndKeepsTheFirstLineOfEachReasonWithItsInput) {
  TLogAccount first;
  first.CountKept(Gga, false);
  first.CountRejected(TRejectReason::Talker, {3, 40, 0});
  first.InputBytes = 100;
  TLogAccount second;
  second.CountKept(Rmc, true);
  second.CountKept(Gga, false);
  second.CountRejected(TRejectReason::Talker, {1, 0, 0});
  second.CountRejected(TRejectReason::Short, {7, 90, 0});
  second.CandidateBytes = 20;
  TLogAccount batch;
  batch.AddUp(first, 0);
  batch.AddUp(second, 1);
  EXPECT_EQ(batch.Kept, 3u);
  EXPECT_EQ(batch.Tails, 1u);
  EXPECT_EQ(batch.Count(TRejectReason::Talker), 2u);
  EXPECT_EQ(batch.FirstOf(TRejectReason::Talker), (TLineSpot{3, 40, 0}));
  EXPECT_EQ(batch.FirstOf(TRejectReason::Short), (TLineSpot{7, 90, 1}));
  EXPECT_EQ(batch.Addresses.Sorted(), (std::vector<std::pair<std::string, std::uint64_t>>{{"GPGGA", 2}, {"GNRMC", 1}}));
  EXPECT_EQ(batch.Lines(), 6u);
  EXPECT_EQ(batch.OutsideBytes(), 80u);
}

// Field i is "G" with i written in four letters, lowest first, so i = 0 gives "GAAAA". Each field
// is added twice; the 10 beyond MaxAddressFields add 20 under "other", and the extra "GAAAA" makes
// its count 3.
TEST(LogAccount, CountsBeyondTheLastAddressFieldItNamesUnderOther) {
  TAddressCounts counts;
  for (std::size_t i = 0; i < TAddressCounts::MaxAddressFields + 10; ++i) {
    const std::string field = {'G', static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26 % 26),
                               static_cast<char>('A' + i / 676 % 26), static_cast<char>('A' + i / 17576 % 26)};
    counts.Add(field);
    counts.Add(field);
  }
  counts.Add("GAAAA");
  const auto sorted = counts.Sorted();
  // The named fields plus the single "other" entry, sorted with the largest counts first.
  ASSERT_EQ(sorted.size(), TAddressCounts::MaxAddressFields + 1);
  EXPECT_EQ(sorted[0], (std::pair<std::string, std::uint64_t>{"other", 20}));
  EXPECT_EQ(sorted[1], (std::pair<std::string, std::uint64_t>{"GAAAA", 3}));
}

}  // namespace
