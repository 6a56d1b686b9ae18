// Windows only: log-off and shutdown as the hidden window gets them, sent
// from another thread as Windows sends them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BatchSettings.h"
#include "CaseProcess.h"
#include "ConsoleInterrupt.h"
#include "SessionEndWindow.h"

namespace {

class SessionEndWindowTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(Window, nullptr);
    AbortRequested = false;
  }

  // Sends message and reports whether it returned within the time; a send
  // still waiting then is let go by reporting the batch's end.
  bool ReturnsWithin(UINT message, WPARAM wParam, std::chrono::milliseconds time, LRESULT* result = nullptr) {
    std::atomic<bool> returned{false};
    std::thread sender([&] {
      const LRESULT answer = SendMessageW(Window, message, wParam, ENDSESSION_LOGOFF);
      if (result) *result = answer;
      returned = true;
    });
    const auto until = std::chrono::steady_clock::now() + time;
    while (!returned && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    const bool intime = returned;
    if (!intime) ReportBatchEnded();
    sender.join();
    return intime;
  }

  const HWND Window = WatchSessionEnd();
};

TEST_F(SessionEndWindowTest, IsOneHiddenTopLevelWindowOfItsOwnThread) {
  EXPECT_EQ(WatchSessionEnd(), Window);
  EXPECT_EQ(GetAncestor(Window, GA_PARENT), GetDesktopWindow());
  EXPECT_FALSE(IsWindowVisible(Window));
  EXPECT_NE(GetWindowThreadProcessId(Window, nullptr), GetCurrentThreadId());
  EXPECT_EQ(FindWindowW(SessionEndWindowClass, nullptr), Window);
}

// The query answers at once, letting the session end, and stops nothing:
// another program may still refuse.
TEST_F(SessionEndWindowTest, TheQueryLetsTheSessionEndAndStopsNothing) {
  LRESULT answer = 0;
  EXPECT_TRUE(ReturnsWithin(WM_QUERYENDSESSION, 0, std::chrono::seconds(2), &answer));
  EXPECT_EQ(answer, TRUE);
  EXPECT_FALSE(AbortRequested);
  EXPECT_FALSE(InterruptReceived);
}

// Windows may end the process once WM_ENDSESSION returns: it returns only
// when the batch has ended; a session that goes on after all is let go. The
// batch's end, once reported, stays so.
TEST_F(SessionEndWindowTest, TheEndWaitsForTheBatchToEnd) {
  if (RunCaseInNewProcess()) return;
  EXPECT_TRUE(ReturnsWithin(WM_ENDSESSION, FALSE, std::chrono::seconds(2))) << "the session goes on";
  EXPECT_FALSE(AbortRequested);
  EXPECT_FALSE(ReturnsWithin(WM_ENDSESSION, TRUE, std::chrono::milliseconds(500)))
      << "returned while the batch was still running";
  EXPECT_TRUE(AbortRequested);
  EXPECT_TRUE(ReturnsWithin(WM_ENDSESSION, TRUE, std::chrono::seconds(2))) << "the batch has ended: at once";
}

}  // namespace
