// A failure at the commit, through the output seam: the write of the last
// bytes, or the putting in place, fails. The file fails with its write error
// and is not made, whether the output is one chunk or more.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"
#include "output/OutputChunk.h"
#include "output/OutputFile.h"
#include "scan/SentenceScanner.h"

namespace {

const std::string Gga = "$GPGGA,1*4B";

enum class TFailure { None, LastWrite, Commit };

// An output that keeps what reaches it, and fails where it is told to.
struct TMedium {
  TFailure Failure = TFailure::None;
  std::size_t OutputSize = 0;  // the whole output's bytes: the write that completes them is the last
  std::string Bytes;
  int Commits = 0;
};

class TFailingOutput final : public TOutputFile {
public:
  explicit TFailingOutput(TMedium& medium) : FMedium(medium) {}
  bool Write(std::string_view bytes) override {
    if (FMedium.Failure == TFailure::LastWrite && FMedium.Bytes.size() + bytes.size() == FMedium.OutputSize)
      return false;
    FMedium.Bytes += bytes;
    return true;
  }
  bool Commit() override {
    ++FMedium.Commits;
    return FMedium.Failure != TFailure::Commit;
  }

private:
  TMedium& FMedium;
};

TEST(CommitFailure, FailsTheFileWithItsWriteError) {
  const TTempFolder folder;
  const NativeString output = Native(folder / "in_T.nmea");
  // One chunk, and enough sentences for the last write to follow others.
  for (const std::size_t sentences : {std::size_t{2}, TOutputChunk::Size / Gga.size() + 100}) {
    std::string input;
    for (std::size_t i = 0; i < sentences; ++i) input += Gga + "\n";
    WriteBytes(folder / "in.nmea", input);
    const struct {
      const char* Legend;
      TFailure Failure;
    } cases[] = {{"nothing fails", TFailure::None},
                 {"the last write fails", TFailure::LastWrite},
                 {"the commit fails", TFailure::Commit}};
    for (const auto& [what, failure] : cases) {
      const auto legend = testing::Message() << sentences << " sentences, " << what;
      TMedium medium;
      medium.Failure = failure;
      medium.OutputSize = sentences * (Gga.size() + 2);
      TRecordingUserInterface ui;
      AbortRequested = false;
      ASSERT_TRUE(OpenInputFile(Native(folder / "in.nmea")));
      const std::int64_t result = ConvertStream(
          ui, Native(folder / "in.nmea"), output, [&] { return std::make_unique<TFailingOutput>(medium); }, "");
      CloseFile(InputFile);
      if (failure == TFailure::None) {
        EXPECT_EQ(result, static_cast<std::int64_t>(sentences)) << legend;
        EXPECT_EQ(medium.Bytes.size(), medium.OutputSize) << legend;
        EXPECT_EQ(medium.Commits, 1) << legend;
        continue;
      }
      EXPECT_EQ(result, FileFailed) << legend;
      EXPECT_EQ(ui.ReportLines, (std::vector<NativeString>{NATIVE("File open: ") + Native(folder / "in.nmea"),
                                                           NATIVE("* File write error: ") + output + NATIVE("\r\n")}))
          << legend;
      EXPECT_EQ(medium.Commits, failure == TFailure::Commit ? 1 : 0) << legend << ": no commit behind a failed write";
    }
  }
}

}  // namespace
