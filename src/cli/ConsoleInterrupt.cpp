#include "ConsoleInterrupt.h"

#include "ConvertFile.h"

#ifndef _WIN32
#include <csignal>
#endif

std::atomic<bool> InterruptReceived{false};

namespace {

void RaiseInterrupt() {
  InterruptReceived = true;
  AbortRequested = true;
}

#ifdef _WIN32
// Manual reset: every waiting handler is let go.
const HANDLE BatchEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
#else
void OnInterrupt(int) { RaiseInterrupt(); }
#endif

}  // namespace

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    RaiseInterrupt();
    return TRUE;
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    RaiseInterrupt();
    WaitForSingleObject(BatchEnded, ClosingWaitMilliseconds);
    return TRUE;
  default:
    return FALSE;
  }
}

void CatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void ReportBatchEnded() { SetEvent(BatchEnded); }
#else
void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  // A caller may have started the tool with SIGINT blocked; an interrupt
  // that is pending from before arrives now.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void ReportBatchEnded() {}
#endif
