// The worker's commit is not interrupted: a stop's interrupt that reaches it
// as the commit begins (a signal on POSIX) waits until the output is in place.
#include "output/SentenceWriter.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "system/InterruptBlockingCall.h"

namespace {

// Sends the worker the interrupt signal inside its own commit, and notes
// whether it waits there instead of being taken at once.
class TSignalledCommitOutput final : public TOutputFile {
public:
  explicit TSignalledCommitOutput(bool& heldInCommit) : FHeldInCommit(heldInCommit) {}
  bool Write(std::string_view) override { return true; }
  bool Commit() override {
    pthread_kill(pthread_self(), SIGURG);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    FHeldInCommit = sigismember(&pending, SIGURG) == 1;
    return true;
  }

private:
  bool& FHeldInCommit;
};

TEST(SentenceWriter, HoldsAnInterruptSentIntoTheCommitUntilItEnds) {
  // The interrupt's handler, as a stop installs it: without it the signal
  // would be ignored and never interrupt anything.
  std::thread idle([] {});
  InterruptBlockingCall(idle);
  idle.join();

  bool heldInCommit = false;
  const std::atomic<bool> stop{false};
  {
    TSentenceWriter writer([&] { return std::make_unique<TSignalledCommitOutput>(heldInCommit); }, "", [] {}, stop);
    ASSERT_TRUE(writer.Append("$GPGGA,1*4B"));
    EXPECT_TRUE(writer.Commit());
  }
  EXPECT_TRUE(heldInCommit);
}

}  // namespace
