#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "ReferenceRules.h"
#include "ScanPathTest.h"
#include "TestFiles.h"
#include "scan/ProcessorFeatures.h"
#include "scan/ScanPath.h"
#include "scan/SentenceRules.h"
#include "scan/SentenceScanner.h"

namespace {

const std::string Gga = "$GPGGA,1*4B";  // a valid sentence
const std::string Rmc = "$GNRMC,X*21";  // another

std::vector<std::string> ScanAll(const std::filesystem::path& path) {
  std::vector<std::string> sentences;
  EXPECT_TRUE(OpenInputFile(Native(path)));
  std::string sentence;
  while (!InputEnded) {
    ReadSentence(InputFile, sentence);
    if (InputEnded)
      EXPECT_EQ(sentence, "") << "only the end of the input gives an empty sentence";
    else
      sentences.push_back(sentence);
  }
  CloseFile(InputFile);
  return sentences;
}

struct TScanCase {
  const char* Legend;
  std::string Input;
  std::vector<std::string> Expected;
};

std::ostream& operator<<(std::ostream& out, const TScanCase& c) { return out << c.Legend; }

const std::string Noise4090(4090, 'x');

// The checksum field of body, which begins with "$": "*" and two upper-case
// digits, their value wrong by the bits of wrongBy.
std::string ChecksumField(const std::string& body, unsigned wrongBy = 0) {
  unsigned sum = wrongBy;
  for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
  static const char Digits[] = "0123456789ABCDEF";
  return {'*', Digits[sum >> 4], Digits[sum & 15]};
}

std::string WithChecksum(const std::string& body) { return body + ChecksumField(body); }

// Two stars among the last five characters, each place taken in turn; the
// check's table has each line's reason.
const std::string SecondStarLines[] = {"$GPGGA,1**61X", "$GPGGA,1*4*55", "$GPGGA,1*4B*X",
                                       "$GPGGA,1*4BX*", "$GPGGA,1**61",  "$GPGGA,0Q*1*0",
                                       "$GPGGA,0a**1",  "$GPGGA,A0*B*",  "$GPGGA,1*4B*"};
const std::vector<std::string> SecondStarSentences = {"$GPGGA,1*4B*X", "$GPGGA,1*4BX*", "$GPGGA,1*4B*"};

// The lines above, each with a byte that is dropped inserted at place.
std::string SecondStarLog(std::size_t place) {
  std::string log;
  for (std::string line : SecondStarLines) {
    if (place != 0) line.insert(place, 1, '\x01');
    log += line + "\r\n";
  }
  return log;
}

// Bytes as a binary record holds them, printable ones among them, but no CR or LF.
std::string BinaryRecord(std::size_t size) {
  std::string record;
  for (std::size_t i = 0; record.size() < size; ++i) {
    const char byte = static_cast<char>(i * 37 + i / 256);
    if (byte != '\r' && byte != '\n') record += byte;
  }
  return record;
}

const TScanCase ScanCases[] = {
    {"CR LF", Gga + "\r\n", {Gga}},
    {"LF alone", Gga + "\n", {Gga}},
    {"CR alone", Gga + "\r", {Gga}},
    {"LF CR", Gga + "\n\r", {Gga}},
    {"empty lines between", Gga + "\r\n\r\n\n\r" + Rmc + "\n", {Gga, Rmc}},
    {"no line end at the end of the file", Gga + "\r\n" + Rmc, {Gga}},
    {"bytes before the dollar", "abc\x01\xB5\x62" + Gga + "\r\n", {Gga}},
    {"tab, NUL and high bytes inside are dropped",
     std::string("$GPGGA,\t1\0*4\xFF"
                 "B\r\n",
                 16),
     {Gga}},
    {"two on one line: the tail wins", Gga + Rmc + "\r\n", {Rmc}},
    {"double dollar", "$" + Gga + "\r\n", {Gga}},
    {"talker letters G and B", "$BDGSV,1,1*44\n", {"$BDGSV,1,1*44"}},
    {"lower-case g is no talker", "$gPGGA,1*6B\n", {}},
    {"other talker letter", "$XPGGA,1*54\n", {}},
    {"exactly ten characters", "$GPRMC,*67\n", {"$GPRMC,*67"}},
    {"nine characters", "$GP123,*B\n", {}},
    {"six-character address", "$GPGGAX,1*13\n", {}},
    {"wrong checksum", "$GPGGA,1*4C\n", {}},
    {"two characters behind the checksum", Gga + "XY\n", {Gga + "XY"}},
    {"three characters behind the checksum", Gga + "XYZ\n", {}},
    {"empty file", "", {}},
    {"noise only", "\x01\x02\xB5\x62 no sentence here\r\n$$$\n", {}},
    {"sentence across the block border", Noise4090 + "\n" + Gga + "\r\n", {Gga}},
    {"CR LF across the block border", std::string(4096 - 12, 'x') + "\n" + Gga + "\r\n" + Rmc + "\n", {Gga, Rmc}},
    {"line end right at the border", std::string(4096 - 13, 'x') + "\n" + Gga + "\r" + "\n" + Rmc + "\n", {Gga, Rmc}},
    {"bytes 31, 127, 128 and 255 dropped, 32 and 126 kept", "$GPGGA,\x1F~ \x7F\x80\xFF*24\r\n", {"$GPGGA,~ *24"}},
    {"binary bytes inside a sentence across the border", Noise4090 + "\n" + "$GPG\x01\xB5GA,1*4B\r\n", {Gga}},
    {"a line end first in the block ends a line with binary bytes",
     std::string(4083, 'x') + "\n" +
         "$GPGGA,\x01"
         "1*4B" +
         "\r" + "XYZ\n",
     {Gga}},
    {"binary bytes up to a line end that ends the block",
     std::string(4081, 'x') + "\n" + Gga + "\x01\xB5\n" + Rmc + "\n",
     {Gga, Rmc}},
    {"two on one line with binary bytes between", Gga + "\x01\xB5\x62" + Rmc + "\r\n", {Rmc}},
    {"a binary record across blocks behind a dollar", "$" + BinaryRecord(6000) + Gga + "\n" + Rmc + "\n", {Gga, Rmc}},
    {"two stars among the last five, at each place", SecondStarLog(0), SecondStarSentences},
    {"two stars among the last five, in a line with a binary byte", SecondStarLog(7), SecondStarSentences},
};

class SentenceScannerTest : public TOnScanPathTest<std::tuple<TScanPath, TScanCase>> {};

TEST_P(SentenceScannerTest, ReturnsTheAcceptedSentencesInOrder) {
  const TScanCase& c = std::get<1>(GetParam());
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", c.Input);
  EXPECT_EQ(ScanAll(folder / "in.nmea"), c.Expected) << c.Legend;
  EXPECT_EQ(BytesRead, c.Input.size()) << "at the end every byte has been read";
}

INSTANTIATE_TEST_SUITE_P(Cases, SentenceScannerTest,
                         testing::Combine(testing::ValuesIn(ScanPaths), testing::ValuesIn(ScanCases)),
                         [](const testing::TestParamInfo<SentenceScannerTest::ParamType>& info) {
                           return std::string(ScanPathName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
                         });

// The tests that follow run once on every scan path.
class SentenceScannerOnPath : public TOnScanPathTest<TScanPath> {};

INSTANTIATE_TEST_SUITE_P(Paths, SentenceScannerOnPath, testing::ValuesIn(ScanPaths),
                         [](const testing::TestParamInfo<TScanPath>& info) {
                           return std::string(ScanPathName(info.param));
                         });

// Sentences, line ends and binary bytes at every offset from a block's and a
// vector's start: the scan agrees with the plain whole-file rules.
TEST_P(SentenceScannerOnPath, AgreesWithThePlainRulesAtEveryOffset) {
  const std::string sentences[] = {Gga, Rmc, "$GPGSV,3,1,11,10,63,137,17,07,61,098,15,05,59,290,20,08,54,157,30*70",
                                   "$BDGSV,1,1*44"};
  std::string input;
  for (std::size_t shift = 0; shift < 200; ++shift) {
    const std::string& sentence = sentences[shift % std::size(sentences)];
    input += std::string(shift % 71, 'x') + (shift % 3 == 0 ? "\r\n" : "\n");
    std::string line = sentence;
    if (shift % 5 == 1) line.insert(shift % line.size(), 1, '\x01');  // a byte that is dropped
    if (shift % 7 == 2) line.insert(0, BinaryRecord(shift));          // a binary record before it
    if (shift % 11 == 3) line.insert(shift % line.size(), sentence);  // two on one line
    if (shift % 13 == 4) line[line.size() - 1] ^= 1;                  // a wrong checksum
    input += line + (shift % 2 == 0 ? "\r\n" : "\r");
  }
  input += Gga;  // no line end: not a sentence
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  const auto expected = Reference::Sentences(input);
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(ScanAll(folder / "in.nmea"), expected);
}

// A sentence of each length that the checksum's sum can meet, in whole
// vectors and in part, each once with its right checksum and once with a
// wrong one.
TEST_P(SentenceScannerOnPath, ChecksSentencesOfEveryLength) {
  std::string input;
  std::vector<std::string> expected;
  for (std::size_t length = 10; length <= 300; ++length) {
    std::string sentence = "$GPGGA,";
    for (std::size_t i = 0; sentence.size() < length - 3; ++i) sentence += static_cast<char>('0' + i % 10);
    const std::string field = ChecksumField(sentence);
    const std::string wrong = ChecksumField(sentence, 1);
    input += sentence + field + "\r\n" + sentence + wrong + "\r\n";
    expected.push_back(sentence + field);
  }
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  EXPECT_EQ(ScanAll(folder / "in.nmea"), expected);
}

// The sentences of a scan that goes on through every block, so that each
// whole word of a block goes through the vector compare; ScanAll stops behind
// each sentence and resumes there, in mid-word, where the compare's tail
// takes the first bytes.
std::vector<std::string> ScanThrough(const std::filesystem::path& path) {
  class TAll final : public TSentenceSink {
  public:
    bool Take(std::string_view sentence) override {
      Sentences.emplace_back(sentence);
      return true;
    }
    std::vector<std::string> Sentences;
  } all;
  EXPECT_TRUE(OpenInputFile(Native(path)));
  std::string candidate;
  while (ReadSentencesInBlock(InputFile, candidate, all) != TScanStep::InputEnd) {
  }
  CloseFile(InputFile);
  return all.Sentences;
}

// Both scans of input give expected.
void ExpectSentences(const std::string& input, const std::vector<std::string>& expected) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", input);
  EXPECT_EQ(ScanAll(folder / "in.nmea"), expected) << "resumed behind each sentence";
  EXPECT_EQ(ScanThrough(folder / "in.nmea"), expected) << "scanned through";
}

// 142 characters, so a whole word of 64 bytes and more wherever it lies; each
// "GPGGA," that a "$" may come before starts a tail of sentence shape.
const std::string LongSentence = [] {
  std::string body = "$";
  for (int i = 0; i < 23; ++i) body += "GPGGA,";
  return WithChecksum(body);
}();

// Each line below is some 145 bytes long with its line end, so the lines
// begin at every place of a word, and a byte put at each place of the
// sentence meets every byte of each vector width.

TEST_P(SentenceScannerOnPath, DropsEveryByteThatIsNotPrintableAtEveryPlace) {
  std::string input;
  std::vector<std::string> expected;
  for (int code = 0; code < 256; ++code) {
    if ((code >= 32 && code <= 126) || code == '\r' || code == '\n') continue;
    const char byte = static_cast<char>(code);
    for (std::size_t place = 0; place <= LongSentence.size(); ++place) {
      std::string line = LongSentence;
      line.insert(place, 1, byte);
      // Behind another dropped byte, the byte meets each place of the eight
      // that the printable bytes are packed from, and the packing's tail.
      std::string behindAnother = LongSentence;
      behindAnother.insert(1, 1, '\x01');
      behindAnother.insert(place + 1, 1, byte);
      input += line + "\r\n" + behindAnother + "\r\n";
      expected.insert(expected.end(), 2, LongSentence);
    }
  }
  ExpectSentences(input, expected);
}

// An inner "$" starts a tail, an inner "*" may end the checksummed part:
// each at every place, once with the sentence's own checksum and once with
// the checksum of the line it makes.
TEST_P(SentenceScannerOnPath, TakesEveryDollarAndStarAtEveryPlaceAsThePlainRulesDo) {
  std::string input;
  for (const char byte : {'$', '*'}) {
    for (std::size_t place = 0; place <= LongSentence.size(); ++place) {
      std::string line = LongSentence;
      line.insert(place, 1, byte);
      input += line + "\r\n";
      if (place <= LongSentence.size() - 3) input += WithChecksum(line.substr(0, line.size() - 3)) + "\n";
    }
  }
  const auto expected = Reference::Sentences(input);
  ASSERT_GT(expected.size(), LongSentence.size()) << "many of the lines are sentences";
  ExpectSentences(input, expected);
}

// A line end at every place: the sentence before it is whole, and the rest
// of the line behind it is no sentence. A binary byte in the sentence has the
// line end found through the masks of line ends.
TEST_P(SentenceScannerOnPath, EndsALineAtEveryPlace) {
  std::string input;
  std::vector<std::string> expected;
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    for (std::size_t place = 10; place <= LongSentence.size(); ++place) {
      const std::string sentence = WithChecksum(LongSentence.substr(0, place - 3));
      const std::string rest = lineEnd + LongSentence.substr(place) + "\r\n";
      input += sentence + rest + "$\x01" + sentence.substr(1) + rest;
      expected.insert(expected.end(), 2, sentence);
    }
  }
  ExpectSentences(input, expected);
}

TEST_P(SentenceScannerOnPath, RealLogsGiveTheirExpectedSentences) {
  for (const char* name : {"ac12_binary", "magellan-ec10", "st-teseo-liv4f", "ublox-zed-f9t-ubx_nmea_l5"}) {
    std::string cleaned;
    for (const std::string& sentence : ScanAll(TestDataFile(std::string(name) + ".log"))) cleaned += sentence + "\r\n";
    EXPECT_EQ(cleaned, ReadBytes(TestDataFile(std::string(name) + ".expected"))) << name;
  }
}

TEST(SentenceScanner, EachCallReturnsOneSentenceAndCountsWholeBlocks) {
  const TTempFolder folder;
  const std::string input = Gga + "\r\n" + std::string(5000, 'x') + "\n" + Rmc + "\n";
  WriteBytes(folder / "in.nmea", input);
  ASSERT_TRUE(OpenInputFile(Native(folder / "in.nmea")));
  EXPECT_FALSE(InputEnded);
  EXPECT_EQ(InputSize, input.size());
  EXPECT_EQ(BytesRead, 0u);

  std::string sentence;
  ReadSentence(InputFile, sentence);
  EXPECT_EQ(sentence, Gga);
  EXPECT_EQ(BytesRead, BlockSize) << "the first block only";
  ReadSentence(InputFile, sentence);
  EXPECT_EQ(sentence, Rmc);
  EXPECT_EQ(BytesRead, input.size());
  EXPECT_FALSE(InputEnded);
  ReadSentence(InputFile, sentence);
  EXPECT_EQ(sentence, "");
  EXPECT_TRUE(InputEnded);
  CloseFile(InputFile);
}

TEST(SentenceScanner, ReadsAFileThatGrowsToItsNewEnd) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", Gga + "\n");
  ASSERT_TRUE(OpenInputFile(Native(folder / "in.nmea")));
  std::ofstream(folder / "in.nmea", std::ios::binary | std::ios::app) << Rmc << "\n";
  std::string sentence;
  ReadSentence(InputFile, sentence);
  EXPECT_EQ(sentence, Gga);
  ReadSentence(InputFile, sentence);
  EXPECT_EQ(sentence, Rmc);
  EXPECT_GT(BytesRead, InputSize);
  CloseFile(InputFile);
}

TEST_P(SentenceScannerOnPath, LinesLongerThanASentenceStayBoundedAndKeepTheirTail) {
  const TTempFolder folder;
  const std::string junk(3 * MaxSentenceLength, 'x');
  const std::string dollars(3 * MaxSentenceLength, '$');
  const std::string binary = BinaryRecord(3 * MaxSentenceLength);
  WriteBytes(folder / "in.nmea",
             "$" + junk + Gga + "\n" + dollars + Rmc + "\n" + "$" + binary + Gga + "\n" + Rmc + "\n");
  EXPECT_EQ(ScanAll(folder / "in.nmea"), (std::vector<std::string>{Gga, Rmc, Gga, Rmc}));
}

// A line without a line end, block by block: what the candidate keeps of it
// is the printable bytes from a "$", never more than two sentence lengths,
// and every tail that begins within a sentence length of its end. Where the
// bound cuts it, no tail from farther back stays: a cut that kept more would
// come back at every run, and a long line would take quadratic time.
TEST_P(SentenceScannerOnPath, ALongLineKeepsOnlyTheTailsThatMayStillBeSentences) {
  const TTempFolder folder;
  // A binary record keeps about three bytes in eight.
  for (const std::string& line : {std::string(3 * MaxSentenceLength, '$'), "$" + BinaryRecord(8 * MaxSentenceLength)}) {
    WriteBytes(folder / "in.nmea", line);
    ASSERT_TRUE(OpenInputFile(Native(folder / "in.nmea")));
    class TNone final : public TSentenceSink {
      bool Take(std::string_view) override { return true; }
    } none;
    std::string candidate;
    std::string printable;  // the line's printable bytes so far
    int cuts = 0;
    for (std::size_t block = 0; block * BlockSize < line.size(); ++block) {
      const std::size_t before = candidate.size();
      const std::size_t printableBefore = printable.size();
      const TScanStep step = ReadSentencesInBlock(InputFile, candidate, none);
      ASSERT_TRUE(step == TScanStep::BlockUsedUp || step == TScanStep::ReadUsedUp) << "block " << block;
      for (const char byte : std::string_view(line).substr(block * BlockSize, BlockSize))
        if (static_cast<unsigned char>(byte) >= 32 && static_cast<unsigned char>(byte) <= 126) printable += byte;
      ASSERT_LE(candidate.size(), 2 * MaxSentenceLength) << "block " << block;
      const std::size_t firstTail =
          printable.find('$', printable.size() - std::min(printable.size(), MaxSentenceLength));
      if (firstTail != std::string::npos) {
        ASSERT_GE(candidate.size(), printable.size() - firstTail)
            << "a tail within a sentence length is lost, block " << block;
      }
      if (candidate.size() >= before + (printable.size() - printableBefore)) continue;
      ++cuts;
      ASSERT_LE(candidate.size(), MaxSentenceLength + BlockSize)
          << "the cut kept tails from farther back, block " << block;
      ASSERT_TRUE(candidate.starts_with('$') && printable.ends_with(candidate)) << "block " << block;
    }
    EXPECT_GE(cuts, 1);
    CloseFile(InputFile);
  }
}

TEST(SentenceScanner, RefusesWhatCannotBeOpened) {
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", Gga + "\n");
  const NativeString refused[] = {
      NativeString(),
      Native(folder / "missing.nmea"),
      Native(folder.Path()),
      Native(folder / "in.nmea") + NativeChar{0} + NATIVE("x"),
  };
  for (const NativeString& path : refused) {
    EXPECT_FALSE(OpenInputFile(path)) << testing::PrintToString(path);
    EXPECT_TRUE(InputEnded);
  }
}

TEST(SentenceScanner, OpensPathsUpTo259Characters) {
  const TTempFolder folder;
  const auto deep = folder / std::string(150, 'd');
  std::filesystem::create_directories(deep);
  const std::size_t nameLength = MaxInputPathLength - Native(deep).size() - 1;
  const auto longest = deep / std::string(nameLength, 'n');
  const auto tooLong = deep / std::string(nameLength + 1, 'n');
  WriteBytes(longest, Gga + "\n");
  WriteBytes(tooLong, Gga + "\n");
  ASSERT_EQ(Native(longest).size(), MaxInputPathLength);

  EXPECT_TRUE(OpenInputFile(Native(longest)));
  CloseFile(InputFile);
  EXPECT_FALSE(OpenInputFile(Native(tooLong)));
}

TEST(SentenceScanner, CountsThePathLimitInCharactersNotBytes) {
  const TTempFolder folder;
  // "é" is two bytes in UTF-8 and one character for Windows.
  NativeString accents;
  for (int i = 0; i < 100; ++i) accents += NATIVE("\u00e9");
  const auto deep = folder.Path() / accents;
  std::filesystem::create_directories(deep);
  const std::size_t nameLength = MaxInputPathLength - Native(folder.Path()).size() - 1 - 100 - 1;
  const auto longest = deep / NativeString(nameLength, NATIVE('n'));
  const auto tooLong = deep / NativeString(nameLength + 1, NATIVE('n'));
  WriteBytes(longest, Gga + "\n");
  WriteBytes(tooLong, Gga + "\n");

  EXPECT_TRUE(OpenInputFile(Native(longest)));
  CloseFile(InputFile);
  EXPECT_FALSE(OpenInputFile(Native(tooLong)));
}

TEST(ScanPath, NamesAndTheFloor) {
  for (const TScanPath path : ScanPaths) EXPECT_EQ(ScanPathNamed(ScanPathName(path)), path);
  EXPECT_EQ(ScanPathNamed("avx"), std::nullopt);
  EXPECT_TRUE(ProcessorHas(TScanPath::Sse2)) << "every x86-64 has SSE2";
  EXPECT_TRUE(ProcessorHas(ScanPathInUse()));
}

// Run with VANTREL_SCAN set (the test list does so for each path): the scan
// takes that path exactly when the processor has it, else the widest.
TEST(ScanPath, TakesThePathVantrelScanNames) {
  const char* const asked = std::getenv("VANTREL_SCAN");
  if (asked == nullptr) GTEST_SKIP() << "VANTREL_SCAN is not set";
  const auto path = ScanPathNamed(asked);
  ASSERT_TRUE(path) << asked;
  if (!ProcessorHas(*path)) {
    EXPECT_NE(ScanPathInUse(), *path);
    GTEST_SKIP() << "this processor has no " << asked << "; the scan takes " << ScanPathName(ScanPathInUse());
  }
  EXPECT_EQ(ScanPathInUse(), *path);
}

}  // namespace
