#include <gtest/gtest.h>

#include <algorithm>

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "Percentage.h"
#include "RecordingUserInterface.h"
#include "ReferenceRules.h"
#include "TestFiles.h"
#include "UnprivilegedUser.h"
#include "scan/SentenceScanner.h"

namespace {

const std::string Gga = "$GPGGA,1*4B";
const std::string Rmc = "$GNRMC,X*21";
const std::string Bds = "$BDGSV,1,1*44";

class ConvertFileTest : public testing::Test {
protected:
  void SetUp() override {
    Postfix = NATIVE("_T");
    AbortRequested = false;
    DecimalSeparator = NATIVE('.');
  }

  // Writes an input file into the test's folder and returns its path.
  NativeString Input(const std::string& bytes, const std::string& name = "in.nmea") {
    WriteBytes(Folder / name, bytes);
    return Native(Folder / name);
  }

  TTempFolder Folder;
  TRecordingUserInterface Ui;
};

TEST_F(ConvertFileTest, WritesTheSentencesOnePerLineAndReportsEachStep) {
  const NativeString input = Input("\xB5\x62 binary\r\n" + Gga + "\r\n--\n" + Rmc + "\r$" + Bds + "\n" + Gga);
  const NativeString output = Native(Folder / "in_T.nmea");

  EXPECT_EQ(ConvertFile(Ui, input), 3);

  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), Gga + "\r\n" + Rmc + "\r\n" + Bds + "\r\n");
  const NativeString reading = NATIVE("status: in.nmea  Reading (100.0%)");
  const std::vector<NativeString> expected = {
      NATIVE("status: in.nmea  Open"),
      NATIVE("yield"),
      NATIVE("report:File open: ") + input,
      reading,
      NATIVE("yield"),
      NATIVE("yield"),
      NATIVE("yield"),
      NATIVE("report:Completed: ") + output + NATIVE("   3 lines\r\n"),
      NATIVE("status:"),
  };
  // An output of one chunk is written and committed where the scan runs, so
  // no wait for the output's thread yields between them.
  EXPECT_EQ(Ui.Events, expected);
}

TEST_F(ConvertFileTest, OneSentenceIsReportedAsLines) {
  EXPECT_EQ(ConvertFile(Ui, Input(Gga + "\n")), 1);
  EXPECT_EQ(Ui.ReportLines.back(), NATIVE("Completed: ") + Native(Folder / "in_T.nmea") + NATIVE("   1 lines\r\n"));
}

TEST_F(ConvertFileTest, AnInputWithoutSentencesWritesNothing) {
  // An input that was read shows its opening text again, not its progress.
  for (const std::string content : {"", "\x01\x02 $GPGGA,1*4C\r\nno data\n"}) {
    TRecordingUserInterface ui;
    WriteBytes(Folder / "in_T.nmea", "earlier output");
    EXPECT_EQ(ConvertFile(ui, Input(content)), NoSentence);
    EXPECT_EQ(ui.ReportLines, (std::vector<NativeString>{NATIVE("File open: ") + Native(Folder / "in.nmea"),
                                                         NATIVE("* There is no effective data.\r\n")}));
    EXPECT_EQ(ui.StatusText(), NATIVE(" in.nmea  Open"));
    EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), "earlier output") << "an existing output stays as it was";
  }
}

TEST_F(ConvertFileTest, AnInputThatCannotBeOpenedIsReported) {
  const NativeString missing = Native(Folder / "missing.nmea");
  EXPECT_EQ(ConvertFile(Ui, missing), FileFailed);
  EXPECT_EQ(Ui.Events, (std::vector<NativeString>{NATIVE("status: missing.nmea  Open"), NATIVE("yield"),
                                                  NATIVE("status:  Can not open: missing.nmea"),
                                                  NATIVE("report:* Can not open: ") + missing + NATIVE("\r\n")}));
}

TEST_F(ConvertFileTest, AnExistingOutputIsReplaced) {
  WriteBytes(Folder / "in_T.nmea", "old output that is longer than the new one");
  EXPECT_EQ(ConvertFile(Ui, Input(Gga + "\n")), 1);
  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), Gga + "\r\n");
}

TEST_F(ConvertFileTest, AnEmptyPostfixNeverTouchesTheInput) {
  Postfix.clear();
  const std::string content = Gga + "\r\n" + Rmc + "\r\n";
  const NativeString input = Input(content);
  EXPECT_EQ(ConvertFile(Ui, input), FileFailed);
  EXPECT_EQ(Ui.ReportLines.back(), NATIVE("* File write error: ") + input + NATIVE("\r\n"));
  EXPECT_EQ(Ui.StatusText(), NATIVE(" in.nmea  Reading (100.0%)")) << "the last progress text stays";
  EXPECT_EQ(ReadBytes(Folder / "in.nmea"), content);
}

TEST_F(ConvertFileTest, AnOutputThatIsTheInputUnderAnotherNameIsRefused) {
  const std::string content = Gga + "\r\n";
  Input(content);
  std::filesystem::create_hard_link(Folder / "in.nmea", Folder / "in_T.nmea");
  EXPECT_EQ(ConvertFile(Ui, Native(Folder / "in.nmea")), FileFailed);
  EXPECT_EQ(ReadBytes(Folder / "in.nmea"), content);
#ifndef _WIN32
  // Symbolic links need a privilege on Windows; on POSIX anyone makes them.
  std::filesystem::remove(Folder / "in_T.nmea");
  std::filesystem::create_symlink(Folder / "in.nmea", Folder / "in_T.nmea");
  EXPECT_EQ(ConvertFile(Ui, Native(Folder / "in.nmea")), FileFailed);
  EXPECT_EQ(ReadBytes(Folder / "in.nmea"), content);
#endif
}

// On Windows the read-only attribute is what refuses the output, for every
// user; Wine run as root reports the attribute but would write the file.
TEST_F(ConvertFileTest, AReadOnlyExistingOutputIsAWriteError) {
  if (RunCaseAsUnprivilegedUser()) return;
  WriteBytes(Folder / "in_T.nmea", "kept");
  std::filesystem::permissions(Folder / "in_T.nmea",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
#ifndef _WIN32
  ASSERT_FALSE(std::ofstream(Folder / "in_T.nmea", std::ios::app))
      << "this user writes read-only files, so the case shows nothing";
#endif
  EXPECT_EQ(ConvertFile(Ui, Input(Gga + "\n")), FileFailed);
  EXPECT_EQ(Ui.ReportLines.back(), NATIVE("* File write error: ") + Native(Folder / "in_T.nmea") + NATIVE("\r\n"));
  std::filesystem::permissions(Folder / "in_T.nmea", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), "kept");
}

TEST_F(ConvertFileTest, ProgressAdvancesByWholeBlocksWithTheLocalesSeparator) {
  DecimalSeparator = NATIVE(',');
  // Half the file is the first block, which holds the first sentence.
  const std::string firstBlock = Gga + "\n" + std::string(BlockSize - Gga.size() - 2, 'x') + "\n";
  const std::string secondBlock = Rmc + "\n" + std::string(BlockSize - Rmc.size() - 1, 'x');
  EXPECT_EQ(ConvertFile(Ui, Input(firstBlock + secondBlock, "track.nmea")), 2);
  EXPECT_EQ(Ui.EventsOf(NATIVE("status")),
            (std::vector<NativeString>{NATIVE(" track.nmea  Open"), NATIVE(" track.nmea  Reading (50,0%)"),
                                       NATIVE(" track.nmea  Reading (100,0%)"), NATIVE("")}));
}

TEST_F(ConvertFileTest, TheProgressIsHandedOnOncePerBlockAndFollowsTheSeparatorAtOnce) {
  // Three blocks of three sentences each; the separator changes after the
  // first sentence of the second block, as the regional settings may.
  std::string content;
  for (int block = 0; block < 3; ++block) {
    const std::string sentences = Gga + "\n" + Rmc + "\n" + Bds + "\n";
    content += sentences + std::string(BlockSize - sentences.size() - 1, 'x') + "\n";
  }
  Ui.OnYield = [](int yield) {
    if (yield == 5) DecimalSeparator = NATIVE(',');  // 1 the opening, 2 to 4 the first block's
  };
  EXPECT_EQ(ConvertFile(Ui, Input(content)), 9);
  EXPECT_EQ(Ui.EventsOf(NATIVE("status")),
            (std::vector<NativeString>{NATIVE(" in.nmea  Open"), NATIVE(" in.nmea  Reading (33.3%)"),
                                       NATIVE(" in.nmea  Reading (66.7%)"), NATIVE(" in.nmea  Reading (66,7%)"),
                                       NATIVE(" in.nmea  Reading (100,0%)"), NATIVE("")}));
  EXPECT_EQ(Ui.Yields, 1 + 9) << "a yield after the opening and after every sentence";
}

TEST_F(ConvertFileTest, AFileOfSeveralReadsGivesTheSentencesAndProgressOfItsBlocks) {
  // Sentences at the start, across the borders of reads and of blocks, and
  // at the end, with noise between: the reads ahead of the scan change
  // neither the sentences nor the whole blocks that the progress counts.
  std::string content;
  for (const std::size_t at : {std::size_t{0}, BlockSize - 4, InputReadSize - 6, InputReadSize, 2 * InputReadSize + 1,
                               3 * InputReadSize - 2}) {
    while (content.size() + 1 < at)
      content += std::string(std::min<std::size_t>(at - content.size() - 1, 99), 'x') + "\n";
    content += (content.size() % 2 == 0 ? Gga : Bds) + "\r\n";
  }
  EXPECT_EQ(ConvertFile(Ui, Input(content)), 6);
  std::string expected;
  for (const std::string& sentence : Reference::Sentences(content)) expected += sentence + "\r\n";
  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), expected);

  std::vector<NativeString> blockTexts;
  for (std::size_t block = 1; (block - 1) * BlockSize < content.size(); ++block)
    blockTexts.push_back(NATIVE(" in.nmea  Reading (") +
                         FormatPercentage(std::min(block * BlockSize, content.size()), content.size(), '.') +
                         NATIVE("%)"));
  auto next = blockTexts.begin();
  for (const NativeString& text : Ui.EventsOf(NATIVE("status"))) {
    if (!text.starts_with(NATIVE(" in.nmea  Reading"))) continue;
    next = std::find(next, blockTexts.end(), text);
    ASSERT_NE(next, blockTexts.end()) << "a progress text out of order or of no whole block";
  }
  EXPECT_EQ(BytesRead, content.size());
}

TEST_F(ConvertFileTest, AnAbortDiscardsTheSentencesFound) {
  Input(Gga + "\n" + Rmc + "\n");
  // Yield 1 follows the opening text, yield 2 the first sentence.
  for (const int abortAtYield : {1, 2}) {
    TRecordingUserInterface ui;
    AbortRequested = false;
    ui.OnYield = [&](int yield) {
      if (yield == abortAtYield) AbortRequested = true;
    };
    EXPECT_EQ(ConvertFile(ui, Native(Folder / "in.nmea")), AbortedByUser);
    EXPECT_EQ(ui.ReportLines, std::vector<NativeString>{NATIVE("File open: ") + Native(Folder / "in.nmea")});
    EXPECT_EQ(ui.Yields, abortAtYield) << "no sentence is read after the abort";
    EXPECT_FALSE(std::filesystem::exists(Folder / "in_T.nmea"));
  }
}

TEST_F(ConvertFileTest, AStretchWithoutSentencesYieldsAtEveryBlockAndShowsItsProgress) {
  constexpr std::size_t Blocks = 64;
  const std::string content = std::string(Blocks * BlockSize, '\0') + Gga + "\n";
  EXPECT_EQ(ConvertFile(Ui, Input(content)), 1);

  std::vector<NativeString> expected = {NATIVE(" in.nmea  Open")};
  for (std::size_t block = 1; block <= Blocks; ++block)
    expected.push_back(NATIVE(" in.nmea  Reading (") + FormatPercentage(block * BlockSize, content.size(), '.') +
                       NATIVE("%)"));
  expected.push_back(NATIVE(" in.nmea  Reading (100.0%)"));  // the sentence's own
  expected.push_back(NATIVE(""));
  EXPECT_EQ(Ui.EventsOf(NATIVE("status")), expected);
  EXPECT_EQ(Ui.Yields, 1 + static_cast<int>(Blocks) + 1) << "the opening, every block, the sentence";
}

TEST_F(ConvertFileTest, AnAbortDeepInGigabytesWithoutSentencesTakesEffectAtTheNextBlock) {
  // 8 GiB, sparse: nothing but zeros, read for real.
  Input("");
  std::filesystem::resize_file(Folder / "in.nmea", std::uint64_t{8} << 30);
  constexpr int AbortAtYield = 5000;
  Ui.OnYield = [](int yield) {
    if (yield == AbortAtYield) AbortRequested = true;
  };
  EXPECT_EQ(ConvertFile(Ui, Native(Folder / "in.nmea")), AbortedByUser);
  EXPECT_EQ(Ui.Yields, AbortAtYield);
  EXPECT_EQ(BytesRead, (AbortAtYield - 1) * BlockSize) << "a yield after the opening and every block";
  EXPECT_EQ(Ui.StatusText(), NATIVE(" in.nmea  Reading (0.2%)"));
  EXPECT_FALSE(std::filesystem::exists(Folder / "in_T.nmea"));
}

TEST_F(ConvertFileTest, RealLogsGiveTheirExpectedOutput) {
  for (const char* name : {"ac12_binary", "magellan-ec10", "st-teseo-liv4f", "ublox-zed-f9t-ubx_nmea_l5"}) {
    const std::string log = std::string(name) + ".log";
    std::filesystem::copy_file(TestDataFile(log), Folder / log);
    EXPECT_GT(ConvertFile(Ui, Native(Folder / log)), 0) << name;
    EXPECT_EQ(ReadBytes(Folder / (std::string(name) + "_T.log")),
              ReadBytes(TestDataFile(std::string(name) + ".expected")))
        << name;
  }
}

}  // namespace
