#include "system/ThreadSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Two threads take turns a thousand times, each waking the other: a lost
// wake-up or a wait that returns with its condition false shows as a hang or
// a wrong turn.
TEST(ThreadSync, HandsTurnsBackAndForthWithoutLosingAWakeUp) {
  constexpr int Rounds = 1000;
  TMutex mutex;
  TConditionVariable changed;
  int turn = 0;          // even: this thread's, odd: the other's
  bool stopped = false;  // this thread has given up, so the other must not wait on
  std::thread other([&] {
    for (int round = 0; round < Rounds; ++round) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stopped || turn % 2 == 1; });
      if (stopped) return;
      ++turn;
      changed.notify_one();
    }
  });
  for (int round = 0; round < Rounds && !HasFailure(); ++round) {
    std::unique_lock lock(mutex);
    EXPECT_EQ(turn, 2 * round);
    ++turn;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return turn % 2 == 0; }));
  }
  {
    const std::lock_guard lock(mutex);
    stopped = true;
  }
  changed.notify_all();
  other.join();
  EXPECT_EQ(turn, 2 * Rounds);
}

// The lock is taken again when a wait gives up: another thread that wants
// it then gets it only once this one lets go.
TEST(ThreadSync, WaitForGivesUpAfterItsTimeoutWithTheLockHeld) {
  TMutex mutex;
  TConditionVariable changed;
  std::unique_lock lock(mutex);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(30), [] { return false; }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(30), [] { return true; }));

  std::atomic<bool> otherHasIt{false};
  std::thread other([&] {
    const std::lock_guard otherLock(mutex);
    otherHasIt = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(otherHasIt);
  lock.unlock();
  other.join();
  EXPECT_TRUE(otherHasIt);
}
