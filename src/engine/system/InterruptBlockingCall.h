#pragma once
// Ends the system call that a worker thread waits in, such as a write into a
// pipe whose reader reads nothing: the call fails at once (EINTR on POSIX,
// ERROR_OPERATION_ABORTED on Windows), so that an abort never waits for the
// other end of a pipe. InterruptBlockingCallPosix.cpp sends the thread a
// signal whose handler does nothing; InterruptBlockingCallWin32.cpp cancels
// its synchronous I/O.

#include <thread>

// A thread that is not inside such a call yet is not stopped by it: the
// caller repeats it until the thread has given up its call.
void InterruptBlockingCall(std::thread& thread);

// While it lives, InterruptBlockingCall does not reach the thread that made
// it: on POSIX a signal sent meanwhile waits until it ends. A Windows cancel
// ends only the call under way when it is sent, so there it does nothing.
class TInterruptsHeldOff {
public:
  TInterruptsHeldOff();
  TInterruptsHeldOff(const TInterruptsHeldOff&) = delete;
  TInterruptsHeldOff& operator=(const TInterruptsHeldOff&) = delete;
  ~TInterruptsHeldOff();
};
