#include "SentenceWriter.h"

#include <chrono>
#include <new>
#include <utility>

namespace {

// How long a wait for the worker goes between two calls of whileWaiting.
constexpr auto WaitSlice = std::chrono::milliseconds(20);

}  // namespace

TSentenceWriter::TSentenceWriter(TCreateOutput createOutput, std::string_view preamble, TWhileWaiting whileWaiting)
    : FCreateOutput(std::move(createOutput)), FWhileWaiting(std::move(whileWaiting)), FFilling(preamble) {}

TSentenceWriter::~TSentenceWriter() {
  if (!FWorker.joinable()) return;
  {
    const std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FJobGiven.notify_one();
  FWorker.join();
}

bool TSentenceWriter::MakeRoom(std::string_view sentence) {
  if (!FOutput) {
    if (FFailed) return false;
    FOutput = FCreateOutput();
    if (!FOutput) {
      FFailed = true;
      return false;
    }
  }
  // Handed over before it would outgrow a chunk, so that a chunk's memory,
  // once grown, is never allocated anew.
  return FFilling.Fits(sentence) || FFilling.Empty() || HandOver(TJob::Write, true);
}

bool TSentenceWriter::HandOverGathered() {
  if (!FOutput || FFilling.Empty()) return true;
  return HandOver(TJob::Write, true);
}

bool TSentenceWriter::Commit() {
  if (!FOutput || !HandOver(TJob::Commit, false)) return false;
  WaitForWorker(false);
  const std::lock_guard lock(FMutex);
  if (FOutOfMemory) throw std::bad_alloc();
  return !FFailed;
}

bool TSentenceWriter::HandOver(TJob job, bool mayGiveUp) {
  if (!WaitForWorker(mayGiveUp)) return false;
  {
    const std::lock_guard lock(FMutex);
    if (FOutOfMemory) throw std::bad_alloc();
    if (FFailed) return false;
    // The worker's written chunk comes back empty, its memory kept.
    std::swap(FFilling, FWriting);
    FJob = job;
  }
  if (FWorker.joinable())
    FJobGiven.notify_one();
  else
    FWorker = std::thread(&TSentenceWriter::Work, this);
  return true;
}

bool TSentenceWriter::WaitForWorker(bool mayGiveUp) {
  std::unique_lock lock(FMutex);
  while (!FJobDone.wait_for(lock, WaitSlice, [this] { return FJob == TJob::None; })) {
    lock.unlock();
    const bool goOn = FWhileWaiting();
    lock.lock();
    if (!goOn && mayGiveUp) return false;
  }
  return true;
}

void TSentenceWriter::Work() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FJobGiven.wait(lock, [this] { return FStopping || FJob != TJob::None; });
    if (FStopping) return;
    const TJob job = FJob;
    lock.unlock();
    bool written = false;
    bool outOfMemory = false;
    // An exception must not leave the thread; the conversion reports it.
    try {
      written = FOutput->Write(FWriting.Bytes()) && (job != TJob::Commit || FOutput->Commit());
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    FWriting.Clear();
    lock.lock();
    FFailed = FFailed || !written;
    FOutOfMemory = FOutOfMemory || outOfMemory;
    FJob = TJob::None;
    FJobDone.notify_one();
  }
}
