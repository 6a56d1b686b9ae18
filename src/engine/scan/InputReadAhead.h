#pragma once
// Reads an input file ahead of its scan on a worker thread, into two buffers
// in turn: while the scan goes through the bytes of one read, the worker
// fetches the next. So reading and scanning share the machine's cores. For
// files only: the reads of a stream may wait for its writer. One exists at a
// time, as the scanner serves one input at a time.

#include <cstddef>
#include "system/FileAccess.h"
#include "system/ThreadSync.h"
#include "system/Worker.h"

class TInputReadAhead {
public:
  // Starts the worker; raises std::system_error when it cannot be started.
  explicit TInputReadAhead(TFileHandle input);
  TInputReadAhead(const TInputReadAhead&) = delete;
  TInputReadAhead& operator=(const TInputReadAhead&) = delete;
  // Stops the worker and waits for it, so that the input may be closed.
  ~TInputReadAhead();

  // The next read of the input, as ReadInput answers it; its bytes stay
  // in place until the next call. The worker stops at the end of the input
  // or at an error. The end is read again when the caller reaches it, so
  // that a file that has grown meanwhile is read on, as without a worker.
  TReadResult Next(unsigned char*& bytes, std::size_t& delivered, unsigned long& errorCode);

  // Waits until the worker has no read under way and starts none before the
  // next call of Next.
  void WaitUntilResting();

private:
  enum class TBufferState { Free, Read, Held };

  struct TRead {
    TReadResult Result = TReadResult::Delivered;
    std::size_t Delivered = 0;
    unsigned long ErrorCode = 0;
  };

  void Work();

  TFileHandle FInput;
  TMutex FMutex;
  TConditionVariable FChanged;
  TBufferState FStates[2] = {TBufferState::Free, TBufferState::Free};
  TRead FReads[2];
  int FNext = 0;               // the buffer whose read is handed out next
  int FHeld = -1;              // the buffer the caller holds
  bool FReadingAlone = false;  // the worker has stopped; the caller reads on by itself
  int FTarget = 0;             // the buffer the worker reads into next
  bool FResting = false;       // the worker waits until FTarget is free
  bool FStopped = false;       // the worker has handed over the end or an error
  TWorker FWorker{FMutex, FChanged};
};
