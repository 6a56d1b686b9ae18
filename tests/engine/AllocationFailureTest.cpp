// Every allocation of a conversion may fail: the file then fails with its
// report line, and the batch goes on with the next file.

#include <gtest/gtest.h>

#include <new>

#include "BatchSettings.h"
#include "ConvertFiles.h"
#include "FailingAllocations.h"
#include "Percentage.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"

namespace {

// Stops counting once the first file has reported how it ended, so that only
// allocations within its conversion fail.
class TDisarmingUserInterface : public TRecordingUserInterface {
public:
  void AppendReportLine(const NativeString& text) override {
    if (text.starts_with(NATIVE("* ")) || text.starts_with(NATIVE("Completed: "))) AllocationsUntilFailure = 0;
    TRecordingUserInterface::AppendReportLine(text);
  }
};

TEST(AllocationFailure, FailsTheFileAloneAtWhicheverAllocation) {
  Postfix = NATIVE("_T");
  DecimalSeparator = NATIVE('.');
  const TTempFolder folder;
  const std::string content = "$GPGGA,1*4B\r\n$GNRMC,X*21\r\n";
  WriteBytes(folder / "a.nmea", content);
  WriteBytes(folder / "b.nmea", content);
  const NativeString a = Native(folder / "a.nmea");
  const NativeString b = Native(folder / "b.nmea");

  bool converted = false;
  for (long failing = 1; failing < 1000 && !converted; ++failing) {
    TDisarmingUserInterface ui;
    ui.OnYield = [failing](int yield) {
      if (yield == 1) AllocationsUntilFailure = failing;
    };
    std::filesystem::remove(folder / "a_T.nmea");
    const TBatchResult result = ConvertFiles(ui, a + NATIVE(";") + b);
    AllocationsUntilFailure = 0;

    converted = std::filesystem::exists(folder / "a_T.nmea");
    ASSERT_GE(ui.ReportLines.size(), 3u) << "allocation " << failing;
    const auto bLines = ui.ReportLines.end() - 2;
    if (!converted) {
      EXPECT_EQ(*(bLines - 1), NATIVE("* Not enough memory: ") + a + NATIVE("\r\n")) << "allocation " << failing;
      EXPECT_EQ(ui.Count(NATIVE("show")), 1) << "allocation " << failing;
    }
    EXPECT_EQ(*bLines, NATIVE("File open: ") + b) << "allocation " << failing;
    EXPECT_EQ(*(bLines + 1), NATIVE("Completed: ") + Native(folder / "b_T.nmea") + NATIVE("   2 lines\r\n"))
        << "allocation " << failing;
    EXPECT_EQ(result.Succeeded, converted ? 2 : 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), converted ? 4 : 3)
        << "no temporary is left after allocation " << failing;
  }
  EXPECT_TRUE(converted) << "some allocation count lets the first file through";
}

}  // namespace
