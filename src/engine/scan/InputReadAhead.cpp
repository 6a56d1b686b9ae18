#include "InputReadAhead.h"

#include "InputReadSize.h"

namespace {

// Static, as one read-ahead exists at a time: nothing is allocated per file.
alignas(64) unsigned char Buffers[2][InputReadSize];

}  // namespace

TInputReadAhead::TInputReadAhead(TFileHandle input) : FInput(input) {
  FWorker.Start([this] { Work(); });
}

TInputReadAhead::~TInputReadAhead() { FWorker.Stop(); }

TReadResult TInputReadAhead::Next(unsigned char*& bytes, std::size_t& delivered, unsigned long& errorCode) {
  std::unique_lock lock(FMutex);
  if (!FReadingAlone) {
    if (FHeld >= 0) FStates[FHeld] = TBufferState::Free;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FStates[FNext] == TBufferState::Read; });
    FStates[FNext] = TBufferState::Held;
    FHeld = FNext;
    FNext = 1 - FNext;
    const TRead read = FReads[FHeld];
    // The worker has stopped, once it has handed over anything but bytes.
    FReadingAlone = read.Result != TReadResult::Delivered;
    if (read.Result != TReadResult::Ended) {
      bytes = Buffers[FHeld];
      delivered = read.Delivered;
      errorCode = read.ErrorCode;
      return read.Result;
    }
  }
  lock.unlock();
  bytes = Buffers[FHeld];
  return ReadInput(FInput, bytes, InputReadSize, delivered, errorCode);
}

void TInputReadAhead::WaitUntilResting() {
  std::unique_lock lock(FMutex);
  // A worker that waits for a buffer the caller has just freed is about to
  // read: it rests only while its buffer is still taken.
  FChanged.wait(lock, [this] { return FStopped || (FResting && FStates[FTarget] != TBufferState::Free); });
}

void TInputReadAhead::Work() {
  std::unique_lock lock(FMutex);
  for (;; FTarget = 1 - FTarget) {
    const int target = FTarget;
    FResting = true;
    FChanged.notify_all();
    FChanged.wait(lock, [this, target] { return FWorker.Stopping() || FStates[target] == TBufferState::Free; });
    if (FWorker.Stopping()) return;
    FResting = false;
    lock.unlock();
    TRead read;
    read.Result = ReadInput(FInput, Buffers[target], InputReadSize, read.Delivered, read.ErrorCode);
    lock.lock();
    FReads[target] = read;
    FStates[target] = TBufferState::Read;
    if (read.Result != TReadResult::Delivered) {
      FStopped = true;
      FChanged.notify_all();
      return;
    }
  }
}
