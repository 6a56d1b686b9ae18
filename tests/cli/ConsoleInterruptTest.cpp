// Windows only: the console's control events and how the handler ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ConsoleInterrupt.h"
#include "ConvertFile.h"

namespace {

TEST(ConsoleInterrupt, CtrlCAndCtrlBreakAbortTheBatchAndReturnAtOnce) {
  for (const DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
    AbortRequested = false;
    EXPECT_TRUE(OnConsoleControl(event));
    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(InterruptReceived);
  }
  AbortRequested = false;
}

// Windows ends the process when the handler returns: it must not return
// before the batch has ended.
TEST(ConsoleInterrupt, CloseLogOffAndShutdownWaitForTheBatchToEnd) {
  AbortRequested = false;
  std::atomic<bool> returned{false};
  std::thread closing([&] {
    EXPECT_TRUE(OnConsoleControl(CTRL_CLOSE_EVENT));
    returned = true;
  });
  while (!AbortRequested) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(returned) << "returned while the batch was still running";
  ReportBatchEnded();
  closing.join();
  for (const DWORD event : {DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
    AbortRequested = false;
    EXPECT_TRUE(OnConsoleControl(event)) << "the batch has ended: returns at once";
    EXPECT_TRUE(AbortRequested);
  }
  AbortRequested = false;
  EXPECT_FALSE(OnConsoleControl(7)) << "an unknown event goes to the next handler";
}

}  // namespace
