#include "ConsoleInterrupt.h"

#include "BatchSettings.h"

#ifdef _WIN32
#include "SessionEndWindow.h"
#else
#include <csignal>
#endif

#include <cstdio>
#include <cstdlib>

std::atomic<bool> InterruptReceived{false};

namespace {

#ifdef _WIN32
// Manual reset: every waiting handler is let go.
const HANDLE BatchEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
#else
// The first signal that came; lock-free, so the handler may set it.
std::atomic<int> InterruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) {
  int none = 0;
  InterruptSignal.compare_exchange_strong(none, signal);
  RaiseInterrupt();
}

// Gives the signal its handler and unblocks it: a caller may have started
// the tool with the signal blocked, and one pending from before arrives now.
void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void Catch(int signal) { Handle(signal, OnSignal, SA_RESTART); }
#endif

}  // namespace

void RaiseInterrupt() {
  InterruptReceived = true;
  AbortRequested = true;
}

#ifdef _WIN32
void AbortAndWaitForBatch() {
  RaiseInterrupt();
  WaitForSingleObject(BatchEnded, ClosingWaitMilliseconds);
}

// Log-off and shutdown come as window messages: a process that has loaded
// user32, as this one has, gets no CTRL_LOGOFF_EVENT or CTRL_SHUTDOWN_EVENT.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    RaiseInterrupt();
    return TRUE;
  case CTRL_CLOSE_EVENT:
    AbortAndWaitForBatch();
    return TRUE;
  default:
    return FALSE;
  }
}

void CatchInterrupt() {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  WatchSessionEnd();
}

void ReportBatchEnded() { SetEvent(BatchEnded); }

int InterruptedExitStatus() { return 130; }

void EndByInterrupt() { std::exit(InterruptedExitStatus()); }
#else
void CatchInterrupt() {
  Catch(SIGINT);
  Catch(SIGTERM);
  // Under nohup a closed terminal must not end the run.
  struct sigaction hangUp {};
  if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN) Catch(SIGHUP);
}

void ReportBatchEnded() {}

int InterruptedExitStatus() {
  const int signal = InterruptSignal;
  return 128 + (signal != 0 ? signal : SIGINT);
}

void EndByInterrupt() {
  std::fflush(nullptr);
  const int signal = InterruptSignal != 0 ? InterruptSignal.load() : SIGINT;
  Handle(signal, SIG_DFL, 0);
  raise(signal);
  // The default action of each of these signals ends the process here.
  std::_Exit(InterruptedExitStatus());
}
#endif
