#include "PipeReader.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "InterruptBlockingCall.h"

TReadResult TPipeReader::Read(void* pipe, void* buffer, std::size_t count, std::size_t& delivered,
                              unsigned long& errorCode) {
  std::unique_lock lock(FMutex);
  if (!FWorker.joinable()) {
    FPipe = pipe;
    FEmptyReadEnds = !GetNamedPipeInfo(static_cast<HANDLE>(pipe), nullptr, nullptr, nullptr, nullptr);
    FCapacity = std::min<std::size_t>(count, 1u << 30);
    FBytes = std::make_unique_for_overwrite<unsigned char[]>(FCapacity);
    FWorker = std::thread(&TPipeReader::Work, this);
  }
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
  if (FCount == 0) return FEmptyReadEnds ? TReadResult::Ended : TReadResult::Waiting;
  FAsked = FDone = false;
  delivered = std::min<std::size_t>(FCount, count);
  std::memcpy(buffer, FBytes.get(), delivered);
  return TReadResult::Delivered;
}

void TPipeReader::Stop() {
  std::unique_lock lock(FMutex);
  if (!FWorker.joinable()) return;
  FStopping = true;
  FChanged.notify_all();
  // A cancel that comes before the worker's read has begun is lost.
  while (!FChanged.wait_for(lock, std::chrono::milliseconds(20), [this] { return FEnded; }))
    InterruptBlockingCall(FWorker);
  lock.unlock();
  FWorker.join();
  FWorker = std::thread();
  FAsked = FDone = FStopping = FEnded = false;
}

void TPipeReader::Work() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return FStopping || (FAsked && !FDone); });
    if (FStopping) break;
    lock.unlock();
    DWORD count = 0;
    const bool succeeded = ReadFile(static_cast<HANDLE>(FPipe), FBytes.get(), static_cast<DWORD>(FCapacity), &count,
                                    nullptr) != FALSE;
    const unsigned long errorCode = succeeded ? 0 : GetLastError();
    lock.lock();
    FSucceeded = succeeded;
    FCount = count;
    FErrorCode = errorCode;
    FDone = true;
    FChanged.notify_all();
    if (!succeeded || (count == 0 && FEmptyReadEnds)) break;
  }
  FEnded = true;
  FChanged.notify_all();
}
