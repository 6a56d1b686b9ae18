#include "InterruptBlockingCall.h"

#include <windows.h>
#include <pthread.h>

// The runtime's threads are the system's threads; pthread_gethandle gives a
// thread's handle.
void InterruptBlockingCall(std::thread& thread) {
  if (thread.joinable()) CancelSynchronousIo(static_cast<HANDLE>(pthread_gethandle(thread.native_handle())));
}

TInterruptsHeldOff::TInterruptsHeldOff() = default;

TInterruptsHeldOff::~TInterruptsHeldOff() = default;
