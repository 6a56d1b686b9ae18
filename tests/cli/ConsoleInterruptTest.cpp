// Windows only: the console's control events and how the handler ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BatchSettings.h"
#include "CaseProcess.h"
#include "ConsoleInterrupt.h"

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
// before the batch has ended. The batch's end, once reported, stays so.
TEST(ConsoleInterrupt, CloseWaitsForTheBatchToEnd) {
  if (RunCaseInNewProcess()) return;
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
  AbortRequested = false;
  EXPECT_TRUE(OnConsoleControl(CTRL_CLOSE_EVENT)) << "the batch has ended: returns at once";
  EXPECT_TRUE(AbortRequested);
}

// A process with user32 never gets them; a handler that took them would
// only keep a service's batch from going on after some user logged off.
TEST(ConsoleInterrupt, LogOffShutdownAndUnknownEventsGoToTheNextHandler) {
  AbortRequested = false;
  for (const DWORD event : {DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}, DWORD{7}})
    EXPECT_FALSE(OnConsoleControl(event)) << event;
  EXPECT_FALSE(AbortRequested);
}

}  // namespace
