// Inputs that fail or change while they are read.

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ConvertFile.h"
#include "FaultTest.h"
#include "Percentage.h"
#include "scan/SentenceScanner.h"

namespace {

using InputFaults = FaultTest;

TEST_F(InputFaults, AReadErrorInMidFileDropsTheFile) {
  const fs::path input = Folder / "in.nmea";
  // The first sentence comes from the first read, the second read is done
  // ahead of the scan, and the third fails.
  const std::string filler(2 * InputReadSize - BlockSize, 'x');
  const std::string content = Block(Gga) + filler + Block(Rmc) + Block(Bds);
  WriteBytes(input, content);
  ExpectFailure(input, {.Line = NATIVE("* File read error: ") + Native(input) + LineEnd,
                        .Status = NATIVE(" in.nmea  Reading (") +
                                  FormatPercentage(2 * InputReadSize, content.size(), '.') + NATIVE("%)"),
                        .DuringRead = [this] { BreakInput(Folder.Path()); }});
}

#ifdef _WIN32
TEST_F(InputFaults, AnInputHeldWithoutSharingCannotBeOpened) {
  const fs::path input = Folder / "in.nmea";
  WriteBytes(input, Gga + "\n");
  ExpectFailure(input, {.Line = NATIVE("* Can not open: ") + Native(input) + LineEnd,
                        .Status = NATIVE("  Can not open: in.nmea"),
                        .Opened = false,
                        .Hold = [&] { return HoldFile(input, GENERIC_READ, 0); }});
}

TEST_F(InputFaults, AnInputALoggerWritesSharingOnlyReadingIsCleaned) {
  const fs::path input = Folder / "in.nmea";
  WriteBytes(input, Gga + "\n");
  const THold logger = HoldFile(input, GENERIC_WRITE, FILE_SHARE_READ);
  TRecordingUserInterface ui;
  EXPECT_EQ(ConvertFile(ui, Native(input)), 1);
  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), Gga + "\r\n");
}
#endif

struct TChangeCase {
  const char* Legend;
  std::string Content;
  std::function<void(const fs::path& input)> Change;  // at the first yield after a sentence
  int Result;
  std::string Output;
  NativeString LastProgress;
  std::size_t Entries = 3;  // in the folder afterwards: the input, its output and the next entry's folder
};

void PrintTo(const TChangeCase& c, std::ostream* out) { *out << c.Legend; }

// A logger that rotates its log renames or deletes it while it is read; the
// open input reads on to the end of what it held.
const TChangeCase ChangeCases[] = {
    {"grows: read to its new end, past 100%", Gga + "\n",
     [](const fs::path& input) { std::ofstream(input, std::ios::binary | std::ios::app) << Rmc << "\n"; }, 2,
     Gga + "\r\n" + Rmc + "\r\n", NATIVE(" in.nmea  Reading (200.0%)")},
    {"truncated to nothing: the sentences read so far and ahead",
     Block(Gga) + std::string(2 * InputReadSize, 'x') + Block(Rmc),
     [](const fs::path& input) { fs::resize_file(input, 0); }, 1, Gga + "\r\n",
     NATIVE(" in.nmea  Reading (") + FormatPercentage(2 * InputReadSize, 2 * InputReadSize + 2 * BlockSize, '.') +
         NATIVE("%)")},
    {"deleted", Block(Gga) + Block(Rmc), [](const fs::path& input) { fs::remove(input); }, 2,
     Gga + "\r\n" + Rmc + "\r\n", NATIVE(" in.nmea  Reading (100.0%)"), 2},
    {"renamed", Block(Gga) + Block(Rmc),
     [](const fs::path& input) { fs::rename(input, input.parent_path() / "in.1.nmea"); }, 2,
     Gga + "\r\n" + Rmc + "\r\n", NATIVE(" in.nmea  Reading (100.0%)")},
};

class InputChanges : public FaultTest, public testing::WithParamInterface<TChangeCase> {};

TEST_P(InputChanges, ConvertWhatWasReadWithoutAFault) {
  const TChangeCase& c = GetParam();
  const fs::path input = Folder / "in.nmea";
  WriteBytes(input, c.Content);
  TRecordingUserInterface ui;
  bool changed = false;
  ui.OnYield = [&](int) {
    if (!changed && ui.StatusText().starts_with(NATIVE(" in.nmea  Reading"))) {
      changed = true;
      WaitUntilReadAheadRests();
      c.Change(input);
    }
  };
  EXPECT_EQ(ConvertFile(ui, Native(input)), c.Result) << c.Legend;
  EXPECT_TRUE(changed);
  EXPECT_EQ(ReadBytes(Folder / "in_T.nmea"), c.Output) << c.Legend;
  const auto progress = ui.EventsOf(NATIVE("status"));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress[progress.size() - 2], c.LastProgress) << c.Legend;
  EXPECT_EQ(Snapshot(Folder.Path()).size(), c.Entries) << "no temporary is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, InputChanges, testing::ValuesIn(ChangeCases));

}  // namespace
