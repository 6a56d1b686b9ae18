#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SentenceScanner.h"
#include "TestFiles.h"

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
    {"tab, NUL and high bytes inside are dropped", std::string("$GPGGA,\t1\0*4\xFF" "B\r\n", 16), {Gga}},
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
     std::string(4083, 'x') + "\n" + "$GPGGA,\x01" "1*4B" + "\r" + "XYZ\n", {Gga}},
    {"binary bytes up to a line end that ends the block", std::string(4081, 'x') + "\n" + Gga + "\x01\xB5\n" + Rmc + "\n",
     {Gga, Rmc}},
    {"two on one line with binary bytes between", Gga + "\x01\xB5\x62" + Rmc + "\r\n", {Rmc}},
    {"a binary record across blocks behind a dollar", "$" + BinaryRecord(6000) + Gga + "\n" + Rmc + "\n", {Gga, Rmc}},
};

class SentenceScannerTest : public testing::TestWithParam<TScanCase> {};

TEST_P(SentenceScannerTest, ReturnsTheAcceptedSentencesInOrder) {
  const TScanCase& c = GetParam();
  const TTempFolder folder;
  WriteBytes(folder / "in.nmea", c.Input);
  EXPECT_EQ(ScanAll(folder / "in.nmea"), c.Expected) << c.Legend;
  EXPECT_EQ(BytesRead, c.Input.size()) << "at the end every byte has been read";
}

INSTANTIATE_TEST_SUITE_P(Cases, SentenceScannerTest, testing::ValuesIn(ScanCases));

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
  EXPECT_EQ(BytesRead, ReadBufferSize) << "the first block only";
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

TEST(SentenceScanner, LinesLongerThanASentenceStayBoundedAndKeepTheirTail) {
  const TTempFolder folder;
  const std::string junk(3 * MaxSentenceLength, 'x');
  const std::string dollars(3 * MaxSentenceLength, '$');
  const std::string binary = BinaryRecord(3 * MaxSentenceLength);
  WriteBytes(folder / "in.nmea",
             "$" + junk + Gga + "\n" + dollars + Rmc + "\n" + "$" + binary + Gga + "\n" + Rmc + "\n");
  EXPECT_EQ(ScanAll(folder / "in.nmea"), (std::vector<std::string>{Gga, Rmc, Gga, Rmc}));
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

}  // namespace
