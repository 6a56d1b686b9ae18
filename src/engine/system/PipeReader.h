#pragma once
// Reads a Windows pipe that cannot be peeked (a socket, or under Wine a Unix
// pipe) on a worker thread: its reads cannot be given a time limit, so the
// worker waits in them, and the conversion waits for the worker only a
// little at a time, keeping its heartbeat, Esc and Ctrl+C. At the end a read
// still under way is cancelled. Used by FileAccessWin32.cpp, for one input at
// a time.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "FileAccess.h"
#include "ThreadSync.h"
#include "Worker.h"

class TPipeReader {
public:
  // The worker's read of up to capacity bytes: 0, with count set, or the
  // system's error code. ReadFile unless a test gives its own.
  using TRead = std::function<unsigned long(void* pipe, void* buffer, unsigned long capacity, unsigned long& count)>;

  TPipeReader();
  explicit TPipeReader(TRead read) : FRead(std::move(read)) {}
  TPipeReader(const TPipeReader&) = delete;
  TPipeReader& operator=(const TPipeReader&) = delete;
  ~TPipeReader() { Stop(); }

  // As ReadInput: the worker's read, once it is in within
  // InputWaitMilliseconds, else Waiting. The first read starts the worker on
  // pipe, which it then reads until Stop. A read of nothing from a pipe is
  // not the end (a write of nothing makes one): its end is
  // ERROR_BROKEN_PIPE. From what is no pipe (a socket, or under Wine a Unix
  // pipe) it is the end. Raises std::system_error when the worker cannot be
  // started.
  TReadResult Read(void* pipe, void* buffer, std::size_t count, std::size_t& delivered, unsigned long& errorCode);

  // Cancels a read under way and waits for the worker.
  void Stop();

private:
  void Work();

  const TRead FRead;
  TMutex FMutex;
  TConditionVariable FChanged;
  void* FPipe = nullptr;
  bool FEmptyReadEnds = false;
  std::unique_ptr<unsigned char[]> FBytes;
  std::size_t FCapacity = 0;
  // Shared with the worker, under FMutex.
  bool FAsked = false;  // a read is asked for or under way
  bool FDone = false;   // its result is in
  bool FSucceeded = false;
  unsigned long FCount = 0;
  unsigned long FErrorCode = 0;
  TWorker FWorker{FMutex, FChanged};
};
