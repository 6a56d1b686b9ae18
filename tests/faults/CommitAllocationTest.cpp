// Every allocation of a commit in place may fail: the commit then raises
// std::bad_alloc before the earlier output changes, so that no allocation
// failure costs it a byte.

#include <new>

#include "FailingAllocations.h"
#include "FaultTest.h"
#include "output/OutputFile.h"

namespace {

// An earlier output with a second hard link is written over in place.
TEST(CommitAllocation, AFailingAllocationLeavesTheEarlierOutputByteForByte) {
  const TTempFolder folder;
  const fs::path path = folder / "in_T.nmea";
  WriteBytes(path, "an earlier output, longer than the new one\r\n");
  fs::create_hard_link(path, folder / "linked.nmea");
  const TSnapshot before = Snapshot(folder.Path());
  bool committed = false;
  long failing = 1;
  for (; !committed && failing < 1000; ++failing) {
    {
      const auto output = CreateOutputFile(Native(path), {});
      ASSERT_TRUE(output);
      ASSERT_TRUE(output->Write(Gga + "\r\n"));
      AllocationsUntilFailure = failing;
      bool raised = false;
      try {
        committed = output->Commit();
      } catch (const std::bad_alloc&) {
        raised = true;
      }
      const bool failed = AllocationsUntilFailure == 0;
      AllocationsUntilFailure = 0;
      EXPECT_EQ(raised, failed) << "allocation " << failing;
      if (!failed) {
        EXPECT_TRUE(committed) << "no allocation failed";
      }
    }
    if (!committed) {
      EXPECT_EQ(Snapshot(folder.Path()), before) << "allocation " << failing;
    }
  }
  ASSERT_TRUE(committed);
  EXPECT_GT(failing, 2) << "the commit allocates";
  const TSnapshot after = {{NATIVE("in_T.nmea"), Gga + "\r\n"}, {NATIVE("linked.nmea"), Gga + "\r\n"}};
  EXPECT_EQ(Snapshot(folder.Path()), after);
}

}  // namespace
