// The end of a session waits for an output's commit that is under way, and
// keeps one that has not begun from beginning.
#include "output/CommitGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "output/SentenceWriter.h"

namespace {

using namespace std::chrono_literals;

// An output whose commit, once begun, waits until the test lets it end.
class THeldCommitOutput final : public TOutputFile {
public:
  THeldCommitOutput(std::promise<void>& begun, std::shared_future<void> release, bool& committed)
      : FBegun(begun), FRelease(std::move(release)), FCommitted(committed) {}
  bool Write(std::string_view) override { return true; }
  bool Commit() override {
    FBegun.set_value();
    FRelease.wait();
    FCommitted = true;
    return true;
  }

private:
  std::promise<void>& FBegun;
  std::shared_future<void> FRelease;
  bool& FCommitted;
};

// Both ways to a commit: through the writer's worker, and a file's output of
// one chunk, which is committed where the scan runs.
struct CommitGateTest : testing::TestWithParam<bool> {
  std::unique_ptr<TSentenceWriter> MakeWriter() {
    auto writer = std::make_unique<TSentenceWriter>(
        [this] { return std::make_unique<THeldCommitOutput>(Begun, Release.get_future().share(), Committed); }, "",
        [] { std::this_thread::sleep_for(1ms); }, Stop, GetParam());
    EXPECT_TRUE(writer->Append("$GPGGA,1*4B"));
    return writer;
  }

  std::atomic<bool> Stop{false};
  std::promise<void> Begun;
  std::promise<void> Release;
  bool Committed = false;
};

TEST_P(CommitGateTest, TheWaitEndsOnlyWithTheCommitUnderWay) {
  const auto writer = MakeWriter();
  auto commit = std::async(std::launch::async, [&] { return writer->Commit(); });
  Begun.get_future().wait();
  EXPECT_FALSE(StopAndWaitForCommits(Stop, 200ms)) << "returned while the output was being put in place";
  EXPECT_TRUE(Stop);
  auto wait = std::async(std::launch::async, [&] { return StopAndWaitForCommits(Stop, 10s); });
  EXPECT_EQ(wait.wait_for(100ms), std::future_status::timeout);
  Release.set_value();
  EXPECT_TRUE(wait.get());
  EXPECT_TRUE(commit.get()) << "a commit under way ends whatever the stop says";
  EXPECT_TRUE(Committed);
}

TEST_P(CommitGateTest, AStopBeforeTheCommitKeepsItFromBeginning) {
  const auto writer = MakeWriter();
  EXPECT_TRUE(StopAndWaitForCommits(Stop, 0ms)) << "nothing is being put in place";
  EXPECT_FALSE(writer->Commit());
  EXPECT_FALSE(Committed);
}

INSTANTIATE_TEST_SUITE_P(Ways, CommitGateTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "OneChunkOfAFile" : "ThroughTheWorker";
});

}  // namespace
