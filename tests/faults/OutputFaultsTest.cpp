// Outputs that cannot be written: each is a write error that costs neither the
// input nor an existing output a byte.

#include <chrono>
#include <fstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "FaultTest.h"

namespace {

struct TOutputCase {
  const char* Legend;
  NativeString Postfix;
  std::function<void(const fs::path& input, const fs::path& output)> Make;  // before the conversions
  std::function<THold(const fs::path& output)> Hold;                        // during them
  bool HitsEveryEntry = false;
};

void PrintTo(const TOutputCase& c, std::ostream* out) { *out << c.Legend; }

#ifdef _WIN32
void WriteEarlierOutput(const fs::path&, const fs::path& output) { WriteBytes(output, "earlier output\r\n"); }
#endif

const TOutputCase OutputCases[] = {
    {"its folder is missing", NATIVE("_gone/T"), nullptr, nullptr, true},
    {"a NUL in its name", NativeString(NATIVE("_T\0x"), 4), nullptr, nullptr, true},
    {"a folder", NATIVE("_T"), [](const fs::path&, const fs::path& output) { fs::create_directory(output); }, nullptr},
    {"the input itself (an empty postfix)", NATIVE(""), nullptr, nullptr, true},
    {"a hard link to the input", NATIVE("_T"),
     [](const fs::path& input, const fs::path& output) { fs::create_hard_link(input, output); }, nullptr},
#ifdef _WIN32
    {"held open without sharing", NATIVE("_T"), WriteEarlierOutput,
     [](const fs::path& output) { return HoldFile(output, GENERIC_READ, 0); }},
    {"held open by a program that shares all but deleting", NATIVE("_T"), WriteEarlierOutput,
     [](const fs::path& output) { return HoldFile(output, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE); }},
#else
    // Symbolic links need a privilege on Windows; on POSIX anyone makes them.
    {"a symbolic link to the input", NATIVE("_T"),
     [](const fs::path& input, const fs::path& output) { fs::create_symlink(input, output); }, nullptr},
    {"a FIFO without a reader", NATIVE("_T"),
     [](const fs::path&, const fs::path& output) { ASSERT_EQ(mkfifo(output.c_str(), 0666), 0); }, nullptr},
#endif
};

class UnwritableOutput : public FaultTest, public testing::WithParamInterface<TOutputCase> {};

TEST_P(UnwritableOutput, IsAWriteError) {
  const TOutputCase& c = GetParam();
  Postfix = c.Postfix;
  const fs::path input = Folder / "in.nmea";
  WriteBytes(input, Gga + "\n" + Rmc + "\n");
  const NativeString output = Native(Folder / "in") + c.Postfix + NATIVE(".nmea");
  if (c.Make) c.Make(input, output);
  ExpectFailure(input, {.Line = NATIVE("* File write error: ") + output + LineEnd,
                        .Status = NATIVE(" in.nmea  Reading (100.0%)"),
                        .Hold = c.Hold ? std::function<THold()>([&] { return c.Hold(output); }) : nullptr,
                        .HitsEveryEntry = c.HitsEveryEntry});
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableOutput, testing::ValuesIn(OutputCases));

TEST_F(FaultTest, AnExistingOutputIsReplacedWhole) {
  const fs::path input = Folder / "in.nmea";
  WriteBytes(input, Gga + "\n");
  WriteBytes(Folder / "in_T.nmea", "an earlier output, longer than the new one\r\n");
  TRecordingUserInterface ui;
  EXPECT_EQ(ConvertFile(ui, Native(input)), 1);
  const TSnapshot expected = {
      {NATIVE("in.nmea"), Gga + "\n"}, {NATIVE("in_T.nmea"), Gga + "\r\n"}, {NATIVE("next"), "<folder>"}};
  EXPECT_EQ(Snapshot(Folder.Path()), expected) << "no temporary is left";
}

#ifdef _WIN32
// A program that shares everything lets the output be replaced under it, and
// one that holds the output for a moment (a virus scanner, the indexer) is
// waited for.
TEST_F(FaultTest, AnOutputHeldForAMomentOrSharingEverythingIsReplaced) {
  const fs::path input = Folder / "in.nmea";
  const fs::path output = Folder / "in_T.nmea";
  WriteBytes(input, Gga + "\n");
  for (const bool briefly : {false, true}) {
    WriteBytes(output, "an earlier output\r\n");
    THold held = briefly ? HoldFile(output, GENERIC_READ, 0)
                         : HoldFile(output, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    std::thread release;
    if (briefly)
      release = std::thread([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.reset();
      });
    TRecordingUserInterface ui;
    EXPECT_EQ(ConvertFile(ui, Native(input)), 1) << (briefly ? "held for 200 ms" : "held sharing everything");
    if (release.joinable()) release.join();
    held.reset();
    const TSnapshot expected = {
        {NATIVE("in.nmea"), Gga + "\n"}, {NATIVE("in_T.nmea"), Gga + "\r\n"}, {NATIVE("next"), "<folder>"}};
    EXPECT_EQ(Snapshot(Folder.Path()), expected) << "no temporary is left";
  }
}
#endif

// CTest's fixture (lock-files.sh) prepares, for real, a folder in which no
// file can be created and a folder whose existing output cannot be written.
class LockedFiles : public FaultTest {
protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (!Root) GTEST_SKIP() << "VANTREL_LOCKED_FILES is not set: run this program through CTest";
  }
  const std::optional<fs::path> Root = PreparedFolder("VANTREL_LOCKED_FILES");
};

TEST_F(LockedFiles, AReadOnlyFolderIsAWriteError) {
  const fs::path folder = *Root / "folder";
  if (std::ofstream(folder / "probe.tmp")) {
    fs::remove(folder / "probe.tmp");
    GTEST_SKIP() << "neither chattr +i nor chmod made " << folder << " unwritable for this user";
  }
  ExpectFailure(folder / "in.nmea", {.Line = NATIVE("* File write error: ") + Native(folder / "in_T.nmea") + LineEnd,
                                     .Status = NATIVE(" in.nmea  Reading (100.0%)")});
}

TEST_F(LockedFiles, AReadOnlyExistingOutputIsAWriteErrorAndStaysAsItWas) {
  const fs::path folder = *Root / "output";
  if (std::ofstream(folder / "in_T.nmea", std::ios::app))
    GTEST_SKIP() << "neither chattr +i nor chmod made " << folder / "in_T.nmea"
                 << " unwritable for this user";
  ExpectFailure(folder / "in.nmea", {.Line = NATIVE("* File write error: ") + Native(folder / "in_T.nmea") + LineEnd,
                                     .Status = NATIVE(" in.nmea  Reading (100.0%)")});
}

// Where no file can be created beside an earlier output that may be written,
// the new output is written over it, and only once the input has ended with
// a sentence: an input without sentences and an abort leave it as it was.
TEST_F(LockedFiles, AnEarlierOutputInAFolderThatTakesNoFileIsWrittenOver) {
  const fs::path folder = *Root / "inplace";
  if (std::ofstream(folder / "probe.tmp")) {
    fs::remove(folder / "probe.tmp");
    GTEST_SKIP() << "neither chattr +i nor chmod made " << folder << " unwritable for this user";
  }
  TSnapshot expected = Snapshot(folder);
  const NativeString input = Native(folder / "in.nmea");

  TRecordingUserInterface empty;
  EXPECT_EQ(ConvertFile(empty, Native(folder / "empty.nmea")), NoSentence);
  EXPECT_EQ(empty.ReportLines.back(), NATIVE("* There is no effective data.") + LineEnd);
  EXPECT_EQ(Snapshot(folder), expected) << "no sentence: the earlier output stays";

  TRecordingUserInterface aborted;
  aborted.OnYield = [](int yield) { AbortRequested = yield == 2; };  // after the first sentence
  EXPECT_EQ(ConvertFile(aborted, input), AbortedByUser);
  AbortRequested = false;
  EXPECT_EQ(aborted.ReportLines, std::vector<NativeString>{NATIVE("File open: ") + input});
  EXPECT_EQ(Snapshot(folder), expected) << "an abort: the earlier output stays";

  TRecordingUserInterface ui;
  EXPECT_EQ(ConvertFile(ui, input), 2);
  const NativeString output = Native(folder / "in_T.nmea");
  EXPECT_EQ(ui.ReportLines,
            (std::vector<NativeString>{NATIVE("File open: ") + input,
                                       NATIVE("Completed: ") + output + NATIVE("   2 lines") + LineEnd}));
  expected[NATIVE("in_T.nmea")] = Gga + "\r\n" + Rmc + "\r\n";
  EXPECT_EQ(Snapshot(folder), expected) << "written over, and nothing else in the folder";
}

// An overwrite in place would reach the link's target: so does the replace.
TEST_F(LockedFiles, ASymbolicLinkAtTheOutputPathKeepsPointingAtTheNewOutput) {
  const fs::path folder = *Root / "link";
  TSnapshot expected = Snapshot(folder);
  TRecordingUserInterface ui;
  EXPECT_EQ(ConvertFile(ui, Native(folder / "in.nmea")), 2);
  EXPECT_EQ(ReadBytes(folder / "kept" / "target.nmea"), Gga + "\r\n" + Rmc + "\r\n");
  expected[NATIVE("in_T.nmea")] = Gga + "\r\n" + Rmc + "\r\n";
  EXPECT_EQ(Snapshot(folder), expected) << "the link reads the new output, and no temporary is left";
}

// failing-writes.sh runs these in a folder where a file stops growing near
// 42,000 bytes: a full 64 KiB disk natively, a file-size limit under Wine.
class FailingWrites : public FaultTest {
protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (!Root) GTEST_SKIP() << "VANTREL_FAILING_WRITES is not set: run this program through failing-writes.sh";
  }
  const std::optional<fs::path> Root = PreparedFolder("VANTREL_FAILING_WRITES");
};

// True when bytes could be written whole as a file in the folder.
bool Fits(const fs::path& folder, std::size_t bytes) {
  const fs::path probe = folder / "probe.tmp";
  bool written;
  {
    std::ofstream out(probe, std::ios::binary);
    written = static_cast<bool>(out << std::string(bytes, 'p') << std::flush);
  }
  written = written && fs::file_size(probe) == bytes;
  fs::remove(probe);
  return written;
}

// 40,956 bytes of input, which give 44,369 bytes of output, beside an
// earlier output, in a folder that cannot take them.
void MakeInputTooLargeToFit(const fs::path& folder) {
  std::string content;
  for (int line = 0; line < 3413; ++line) content += Gga + "\n";
  const fs::path input = folder / "in.nmea";
  WriteBytes(input, content);
  ASSERT_EQ(ReadBytes(input), content) << "the input must fit";
  WriteBytes(folder / "in_T.nmea", "a good earlier output\r\n");
  ASSERT_TRUE(Fits(folder, 16384)) << "the write must start before it fails";
  ASSERT_FALSE(Fits(folder, 3413 * 13)) << "the folder takes the whole output: the fault is not there";
}

TEST_F(FailingWrites, AWriteThatFailsPartWayKeepsTheEarlierOutput) {
  MakeInputTooLargeToFit(*Root);
  ExpectFailure(*Root / "in.nmea", {.Line = NATIVE("* File write error: ") + Native(*Root / "in_T.nmea") + LineEnd,
                                    .Status = NATIVE(" in.nmea  Reading (100.0%)")});
}

// An earlier output with a second hard link is written over in place, from
// a temporary in the system's folder: natively the disk is found full when
// the earlier output is to grow, and it keeps every byte under both names.
// (Under Wine the file-size limit already stops that temporary.)
TEST_F(FailingWrites, ACommitInPlaceOnAFullDiskKeepsTheEarlierOutput) {
  MakeInputTooLargeToFit(*Root);
  fs::create_hard_link(*Root / "in_T.nmea", *Root / "linked.nmea");
  ExpectFailure(*Root / "in.nmea", {.Line = NATIVE("* File write error: ") + Native(*Root / "in_T.nmea") + LineEnd,
                                    .Status = NATIVE(" in.nmea  Reading (100.0%)")});
  fs::remove(*Root / "linked.nmea");
}

}  // namespace
