/*
 * Read and Work trade one read at a time under FMutex. Read sets FAsked and waits one slice for
 * FDone. Work sees FAsked, reads into FBytes without the lock, then stores the result and sets
 * FDone. A read that brings bytes clears both flags, so the worker reads again. A failure or the
 * end leaves FDone set and returns from Work, so each later Read gives that same answer until
 * Stop.
 */
#include "PipeReader.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

unsigned long ReadPipe(void* pipe, void* buffer, unsigned long capacity, unsigned long& count) {
  DWORD read = 0;
  if (!ReadFile(static_cast<HANDLE>(pipe), buffer, capacity, &read, nullptr)) return GetLastError();
  count = read;
  return 0;
}

}  // namespace

TPipeReader::TPipeReader() : FRead(ReadPipe) {}

TReadResult TPipeReader::Read(void* pipe, void* buffer, std::size_t count, std::size_t& delivered,
                              unsigned long& errorCode) {
  std::unique_lock lock(FMutex);
  if (!FWorker.Started()) {
    FPipe = pipe;
    // GetNamedPipeInfo fails on a handle that is no pipe, such as a socket, and for those a read
    // of zero bytes marks the end.
    FEmptyReadEnds = !GetNamedPipeInfo(static_cast<HANDLE>(pipe), nullptr, nullptr, nullptr, nullptr);
    // The buffer is sized once, from the first call's count, and capped at 1 GiB so that its size
    // fits the unsigned long that FRead takes.
    FCapacity = std::min<std::size_t>(count, 1u << 30);
    FBytes = std::make_unique_for_overwrite<unsigned char[]>(FCapacity);
    FWorker.Start([this] { Work(); });
  }
  // A Read that timed out finds FAsked still set, so it asks for nothing new and waits again for
  // the same read.
  if (!FAsked) {
    FAsked = true;
    FChanged.notify_all();
  }
  if (!FChanged.wait_for(lock, std::chrono::milliseconds(InputWaitMilliseconds), [this] { return FDone; }))
    return TReadResult::Waiting;
  // The end or a failure stays the answer: the worker has stopped.
  if (!FSucceeded) {
    errorCode = FErrorCode;
    return errorCode == ERROR_BROKEN_PIPE ? TReadResult::Ended : TReadResult::Failed;
  }
  if (FCount == 0 && FEmptyReadEnds) return TReadResult::Ended;
  // The worker reads again; a read of nothing from a pipe is as no bytes yet.
  FAsked = FDone = false;
  if (FCount == 0) return TReadResult::Waiting;
  delivered = std::min<std::size_t>(FCount, count);
  std::memcpy(buffer, FBytes.get(), delivered);
  return TReadResult::Delivered;
}

void TPipeReader::Stop() {
  // A cancel that comes before the worker's read has begun is lost.
  FWorker.Stop(std::chrono::milliseconds(20), [this] { FWorker.InterruptBlockingCall(); });
  FAsked = FDone = false;
}

void TPipeReader::Work() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return FWorker.Stopping() || (FAsked && !FDone); });
    if (FWorker.Stopping()) return;
    lock.unlock();
    unsigned long count = 0;
    // The read runs without the lock, so Read and Stop can take it while the worker is blocked in
    // the pipe.
    const unsigned long errorCode = FRead(FPipe, FBytes.get(), static_cast<unsigned long>(FCapacity), count);
    const bool succeeded = errorCode == 0;
    lock.lock();
    FSucceeded = succeeded;
    FCount = count;
    FErrorCode = errorCode;
    FDone = true;
    FChanged.notify_all();
    if (!succeeded || (count == 0 && FEmptyReadEnds)) return;
  }
}
