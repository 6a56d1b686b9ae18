/*
 * Tests batch conversion: `SplitFileList` turns a typed list into entries, and `ConvertFiles` runs
 * a batch from either a typed semicolon list or a vector of paths. Each test checks the recording
 * interface's events, report lines and status text, along with the returned counts. The fixture
 * writes three one-sentence inputs into a temporary folder and sets the output postfix. `Opened()`
 * recovers the order in which inputs were opened from the "File open: " report lines. Aborts and
 * nested batches are triggered from the interface's yield hook, which receives a running count of
 * yields.
 */
#include <gtest/gtest.h>

#include "BatchSettings.h"
#include "ConvertFiles.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"

namespace {

// Every fixture input holds exactly this one sentence, so each converts to a single output line.
const std::string Gga = "$GPGGA,1*4B\r\n";

class ConvertFilesTest : public testing::Test {
protected:
  void SetUp() override {
    // With this postfix, a.nmea is converted to a_T.nmea, which the tests look for.
    Postfix = NATIVE("_T");
    // `AbortRequested` is shared global state, so it is reset before each test to keep one test's
    // abort out of the next.
    AbortRequested = false;
    for (const char* name : {"a.nmea", "b.nmea", "c.nmea"}) WriteBytes(Folder / name, Gga);
  }

  NativeString PathOf(const std::string& name) const { return Native(Folder / name); }

  // The inputs in the order they were opened.
  std::vector<NativeString> Opened() const {
    std::vector<NativeString> opened;
    for (const NativeString& line : Ui.ReportLines)
      if (line.starts_with(NATIVE("File open: "))) opened.push_back(ExtractName(line));
    return opened;
  }

  static NativeString ExtractName(const NativeString& line) {
    // This keeps what follows the last backslash or slash, so "File open: C:\x\a.nmea" gives
    // "a.nmea". With no separator, npos + 1 wraps to 0 and the whole line is returned.
    return line.substr(line.find_last_of(NATIVE("\\/")) + 1);
  }

  TTempFolder Folder;
  TRecordingUserInterface Ui;
};

TEST(SplitFileList, TrimsEachEntryAndTakesOnePairOfQuotesOff) {
  using TEntries = std::vector<NativeString>;
  const struct {
    const char* Legend;
    const NativeChar* Typed;
    TEntries Entries;
    bool EndsWithSemicolon;
  } cases[] = {
      {"plain names stay", NATIVE("C:\\logs\\a.nmea;b.nmea"), {NATIVE("C:\\logs\\a.nmea"), NATIVE("b.nmea")}, false},
      {"copied as path", NATIVE("\"C:\\logs\\isync.log\""), {NATIVE("C:\\logs\\isync.log")}, false},
      {"blanks around the quotes", NATIVE("  \"a.nmea\" ;\t\"b.nmea\"  "), {NATIVE("a.nmea"), NATIVE("b.nmea")}, false},
      {"blanks inside the quotes go too", NATIVE("\" a b.nmea \""), {NATIVE("a b.nmea")}, false},
      {"only one pair goes", NATIVE("\"\"a.nmea\"\""), {NATIVE("\"a.nmea\"")}, false},
      {"a lone quote stays", NATIVE("\"a.nmea;b.nmea\""), {NATIVE("\"a.nmea"), NATIVE("b.nmea\"")}, false},
      {"empty quotes are no entry", NATIVE("\"\""), {}, false},
      {"empty entries keep their place", NATIVE("a;;\"b\";"), {NATIVE("a"), NATIVE(""), NATIVE("b")}, true},
      {"a blank rest is no entry", NATIVE("a; \"\" "), {NATIVE("a")}, true},
  };
  // Each case checks both the entries and the trailing-semicolon flag; the legend names the case
  // that fails.
  for (const auto& c : cases) {
    const TFileList list = SplitFileList(c.Typed);
    EXPECT_EQ(list.Entries, c.Entries) << c.Legend;
    EXPECT_EQ(list.EndsWithSemicolon, c.EndsWithSemicolon) << c.Legend;
  }
}

TEST_F(ConvertFilesTest, ConvertsTrimmedEntriesInOrder) {
  // Blanks on either side of each semicolon are trimmed, so all three paths open in list order.
  ConvertFiles(Ui, PathOf("a.nmea") + NATIVE("; ") + PathOf("b.nmea") + NATIVE(" ;") + PathOf("c.nmea"));
  EXPECT_EQ(Opened(), (std::vector<NativeString>{NATIVE("a.nmea"), NATIVE("b.nmea"), NATIVE("c.nmea")}));
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 3 files"));
  // No entry fails here, so the report window is never shown.
  EXPECT_EQ(Ui.Count(NATIVE("show")), 0);
}

TEST_F(ConvertFilesTest, FramesTheBatchAndYieldsAfterEachEntryThatASemicolonEnds) {
  // The trailing semicolon ends the entry; the rest after it holds only blanks and CR LF.
  const TBatchResult result = ConvertFiles(Ui, NATIVE("\t ") + PathOf("a.nmea") + NATIVE(";\r\n"));
  EXPECT_EQ(result.Converted, 1) << "the empty rest converts nothing";
  // The batch opens by clearing the status text and the report, then setting the busy cursor. It
  // ends with the yield after the semicolon-ended entry, the summary and the cursor restore.
  const std::vector<NativeString> head(Ui.Events.begin(), Ui.Events.begin() + 3);
  EXPECT_EQ(head, (std::vector<NativeString>{NATIVE("status:"), NATIVE("clear"), NATIVE("busy")}));
  const std::vector<NativeString> tail(Ui.Events.end() - 3, Ui.Events.end());
  EXPECT_EQ(tail, (std::vector<NativeString>{NATIVE("yield"), NATIVE("status: Made: 1 file"), NATIVE("restore")}));
}

TEST_F(ConvertFilesTest, ABlankListConvertsNothing) {
  // An empty list and a blanks-only list must both produce exactly the bare frame plus a zero
  // summary.
  for (const NativeString& list : {NativeString(), NativeString(NATIVE(" \t "))}) {
    TRecordingUserInterface ui;
    ConvertFiles(ui, list);
    // The summary uses "file" for zero just as it does for one.
    EXPECT_EQ(ui.Events, (std::vector<NativeString>{NATIVE("status:"), NATIVE("clear"), NATIVE("busy"),
                                                    NATIVE("status: Made: 0 file"), NATIVE("restore")}));
  }
}

TEST_F(ConvertFilesTest, AnEmptyEntryFailsAndTheBatchGoesOn) {
  // The leading semicolon makes an empty first entry, which fails to open before a.nmea converts.
  const TBatchResult result = ConvertFiles(Ui, NATIVE(";") + PathOf("a.nmea"));
  EXPECT_EQ(Ui.ReportLines.front(), NATIVE("* Can not open: \r\n"));
  EXPECT_EQ(Ui.EventsOf(NATIVE("status"))[2], NATIVE("  Can not open: "));
  EXPECT_EQ(Ui.Count(NATIVE("show")), 1);
  EXPECT_EQ(result.Succeeded, 1);
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 1 file")) << "a failing first file does not hide the summary";
}

// An input without sentences gets no output, so it is not among the files made.
TEST_F(ConvertFilesTest, AnInputWithoutSentencesIsNotCountedAsMade) {
  // This input holds no sentence, so converting it produces no output.
  WriteBytes(Folder / "empty.nmea", "no sentence\r\n");
  const TBatchResult result =
      ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("empty.nmea") + NATIVE(";") + PathOf("b.nmea"));
  // `Converted` counts every entry attempted, while `Succeeded` counts only the inputs that
  // produced output.
  EXPECT_EQ(result.Converted, 3);
  EXPECT_EQ(result.Succeeded, 2);
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 2 files"));
  EXPECT_EQ(Ui.Count(NATIVE("show")), 1) << "the report window shows the file without sentences";
  EXPECT_FALSE(std::filesystem::exists(Folder / "empty_T.nmea"));
}

TEST_F(ConvertFilesTest, AFailingLastFileKeepsItsStatusText) {
  ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("missing.nmea"));
  EXPECT_EQ(Ui.StatusText(), NATIVE("  Can not open: missing.nmea"));
  EXPECT_EQ(Ui.Count(NATIVE("show")), 1);
}

TEST_F(ConvertFilesTest, AnAbortBetweenFilesDropsTheRest) {
  // A one-sentence file yields twice; the third yield is the batch's own.
  Ui.OnYield = [](int yield) {
    if (yield == 3) AbortRequested = true;
  };
  const TBatchResult result = ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("b.nmea"));
  EXPECT_TRUE(result.Aborted);
  EXPECT_EQ(Opened(), std::vector<NativeString>{NATIVE("a.nmea")});
  EXPECT_EQ(Ui.ReportLines.back(), NATIVE("* Aborted by user"));
  EXPECT_EQ(Ui.StatusText(), NATIVE("*** Aborted by user ***"));
  EXPECT_EQ(Ui.Count(NATIVE("show")), 0) << "an abort between files shows no report window";
  EXPECT_EQ(Ui.Events.back(), NATIVE("restore"));
}

TEST_F(ConvertFilesTest, AnAbortDuringAFileShowsTheReportWindow) {
  Ui.OnYield = [](int yield) {
    // Count 2 falls inside a.nmea's own conversion, so the abort discards that file's output.
    if (yield == 2) AbortRequested = true;
  };
  ConvertFiles(Ui, PathOf("a.nmea"));
  EXPECT_FALSE(std::filesystem::exists(Folder / "a_T.nmea"));
  EXPECT_EQ(Ui.Count(NATIVE("show")), 1);
  EXPECT_EQ(Ui.StatusText(), NATIVE("*** Aborted by user ***"));
}

TEST_F(ConvertFilesTest, AnAbortRequestedBeforeTheBatchIsCleared) {
  // The batch clears an abort left over from before it starts, so a.nmea still converts.
  AbortRequested = true;
  EXPECT_EQ(ConvertFiles(Ui, PathOf("a.nmea")).Succeeded, 1);
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 1 file"));
}

TEST_F(ConvertFilesTest, EntriesAreNotComparedWithEachOther) {
  // a.nmea first makes a_T.nmea, and the second entry then converts that file to a_T_T.nmea.
  // Entries are neither deduplicated nor checked against outputs made earlier in the batch.
  ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("a_T.nmea"));
  EXPECT_EQ(ReadBytes(Folder / "a_T_T.nmea"), Gga);
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 2 files"));
}

TEST_F(ConvertFilesTest, ASecondBatchDuringABatchChangesNothing) {
  TBatchResult inner;
  std::size_t eventsBefore = 0;
  // At count 2, during a.nmea, a nested batch is started. It must be refused without adding any
  // event.
  Ui.OnYield = [&](int yield) {
    if (yield != 2) return;
    EXPECT_TRUE(IsBatchRunning());
    eventsBefore = Ui.Events.size();
    inner = ConvertFiles(Ui, PathOf("b.nmea"));
    EXPECT_EQ(Ui.Events.size(), eventsBefore) << "no status text, report line or cursor change";
  };
  const TBatchResult outer = ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("c.nmea"));
  EXPECT_TRUE(inner.Refused);
  EXPECT_EQ(outer.Succeeded, 2);
  EXPECT_FALSE(std::filesystem::exists(Folder / "b_T.nmea"));
  EXPECT_FALSE(IsBatchRunning());
}

// The console tool's form: one path one file, nothing split or trimmed.
TEST_F(ConvertFilesTest, APathListTakesEachPathAsItIs) {
  // A leading blank and a semicolon in a name would be trimmed or split in a typed list, but a
  // path list keeps them.
  WriteBytes(Folder / " b.nmea", Gga);
  WriteBytes(Folder / "c;d.nmea", Gga);
  const TBatchResult result = ConvertFiles(Ui, std::vector<NativeString>{PathOf(" b.nmea"), PathOf("c;d.nmea")});
  EXPECT_EQ(Opened(), (std::vector<NativeString>{NATIVE(" b.nmea"), NATIVE("c;d.nmea")}));
  EXPECT_EQ(result.Succeeded, 2);
  EXPECT_EQ(ReadBytes(Folder / " b_T.nmea"), Gga);
  EXPECT_EQ(ReadBytes(Folder / "c;d_T.nmea"), Gga);
  // No output was made under the trimmed name.
  EXPECT_FALSE(std::filesystem::exists(Folder / "b_T.nmea"));
}

// The yields are left out: the output's writer adds some while it waits.
TEST_F(ConvertFilesTest, APathListRunsTheBatchAsTheSameListWithSemicolonsDoes) {
  // The events are taken by value so the recorded lists stay untouched.
  const auto withoutYields = [](std::vector<NativeString> events) {
    std::erase(events, NativeString(NATIVE("yield")));
    return events;
  };
  ConvertFiles(Ui, PathOf("a.nmea") + NATIVE(";") + PathOf("missing.nmea") + NATIVE(";") + PathOf("b.nmea"));
  TRecordingUserInterface listUi;
  ConvertFiles(listUi, std::vector<NativeString>{PathOf("a.nmea"), PathOf("missing.nmea"), PathOf("b.nmea")});
  // Apart from yields, both forms must give identical event sequences, including the failure on
  // missing.nmea.
  EXPECT_EQ(withoutYields(listUi.Events), withoutYields(Ui.Events));
}

TEST_F(ConvertFilesTest, AnEmptyPathListConvertsNothing) {
  // An empty vector must still frame the batch and report zero files made.
  const TBatchResult result = ConvertFiles(Ui, std::vector<NativeString>{});
  EXPECT_EQ(result.Converted, 0);
  EXPECT_EQ(Ui.StatusText(), NATIVE(" Made: 0 file"));
}

}  // namespace
