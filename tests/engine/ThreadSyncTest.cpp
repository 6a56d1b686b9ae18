#include "ThreadSync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Two threads take turns a thousand times, each waking the other: a lost
// wake-up or a wait that returns with its condition false shows as a hang or
// a wrong turn.
TEST(ThreadSync, HandsTurnsBackAndForthWithoutLosingAWakeUp) {
  constexpr int Rounds = 1000;
  TMutex mutex;
  TConditionVariable changed;
  int turn = 0;  // even: this thread's, odd: the other's
  std::thread other([&] {
    for (int round = 0; round < Rounds; ++round) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return turn % 2 == 1; });
      ++turn;
      changed.notify_one();
    }
  });
  for (int round = 0; round < Rounds; ++round) {
    std::unique_lock lock(mutex);
    ASSERT_EQ(turn, 2 * round);
    ++turn;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return turn % 2 == 0; }));
  }
  other.join();
  EXPECT_EQ(turn, 2 * Rounds);
}

TEST(ThreadSync, WaitForGivesUpAfterItsTimeoutWithTheLockHeld) {
  TMutex mutex;
  TConditionVariable changed;
  std::unique_lock lock(mutex);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(30), [] { return false; }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(30), [] { return true; }));
}
