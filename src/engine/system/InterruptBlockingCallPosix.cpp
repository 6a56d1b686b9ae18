#include "InterruptBlockingCall.h"

#include <csignal>
#include <pthread.h>

namespace {

// SIGURG is ignored unless a socket asks for it, so its handler changes
// nothing else the process does.
constexpr int InterruptSignal = SIGURG;

void OnInterruptSignal(int) {}

void MaskInterruptSignal(int how) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, InterruptSignal);
  pthread_sigmask(how, &signals, nullptr);
}

// Without SA_RESTART, so that the interrupted call fails instead of going on.
bool InstallHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterruptSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(InterruptSignal, &action, nullptr) == 0;
}

}  // namespace

void InterruptBlockingCall(std::thread& thread) {
  static const bool installed = InstallHandler();
  if (installed && thread.joinable()) pthread_kill(thread.native_handle(), InterruptSignal);
}

TInterruptsHeldOff::TInterruptsHeldOff() { MaskInterruptSignal(SIG_BLOCK); }

TInterruptsHeldOff::~TInterruptsHeldOff() { MaskInterruptSignal(SIG_UNBLOCK); }
