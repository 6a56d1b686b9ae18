#include "SentenceWriter.h"

#include <new>
#include <utility>

#include "CommitGate.h"
#include "system/InterruptBlockingCall.h"

namespace {

// How long a wait for the worker goes between two calls of whileWaiting.
constexpr auto WaitSlice = std::chrono::milliseconds(20);

}  // namespace

TSentenceWriter::TSentenceWriter(TCreateOutput createOutput, std::string_view preamble, TWhileWaiting whileWaiting,
                                 const std::atomic<bool>& stop, bool ofFile)
    : FCreateOutput(std::move(createOutput)),
      FWhileWaiting(std::move(whileWaiting)),
      FStop(stop),
      FOfFile(ofFile),
      FFilling(preamble) {}

// No user interface here: this may run while an exception unwinds.
TSentenceWriter::~TSentenceWriter() {
  FWorker.Stop(WaitSlice, [this] { InterruptStalledWrite(); });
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
  if (!FFilling.Fits(sentence) && !FFilling.Empty() && !HandOver(TJob::Write, true)) return false;
  if (FCount == FCountHandedOver) FFirstGatheredAt = std::chrono::steady_clock::now();
  FRoom = TOutputChunk::Size;
  return true;
}

bool TSentenceWriter::HandOverGathered(std::chrono::steady_clock::duration olderThan) {
  if (!FOutput || FCount == FCountHandedOver) return true;
  if (olderThan.count() > 0 && std::chrono::steady_clock::now() - FFirstGatheredAt < olderThan) return true;
  return HandOver(TJob::Write, true);
}

bool TSentenceWriter::Commit() {
  // A file's output of one chunk: nothing was handed over yet.
  if (FOfFile && FOutput && !FWorker.Started()) return FOutput->Write(FFilling.Bytes()) && CommitIfAdmitted();
  if (!FOutput || !HandOver(TJob::Commit, false)) return false;
  WaitForWorker(false);
  const std::lock_guard lock(FMutex);
  if (FOutOfMemory) throw std::bad_alloc();
  return !FFailed;
}

// On whichever thread commits: once the batch is stopped no commit begins, and
// an end of the session waits for one under way (CommitGate.h).
bool TSentenceWriter::CommitIfAdmitted() {
  const TCommitAdmission admission(FStop);
  return admission.Admitted() && FOutput->Commit();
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
  FCountHandedOver = FCount;
  FRoom = 0;
  if (FWorker.Started())
    FJobGiven.notify_one();
  else
    FWorker.Start([this] { Work(); });
  return true;
}

bool TSentenceWriter::WaitForWorker(bool mayGiveUp) {
  std::unique_lock lock(FMutex);
  while (!FJobDone.wait_for(lock, WaitSlice, [this] { return FJob == TJob::None; })) {
    lock.unlock();
    FWhileWaiting();
    lock.lock();
    if (FStop && mayGiveUp) return false;
    InterruptStalledWrite();
  }
  return true;
}

// Repeated while the wait goes on: an interrupt that comes before the write
// has begun is lost. The output's commit itself is left to end, so that it
// never stops halfway.
void TSentenceWriter::InterruptStalledWrite() {
  if (FStop && FJob != TJob::None && !FCommitting) FWorker.InterruptBlockingCall();
}

void TSentenceWriter::Work() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FJobGiven.wait(lock, [this] { return FWorker.Stopping() || FJob != TJob::None; });
    if (FWorker.Stopping()) return;
    const TJob job = FJob;
    lock.unlock();
    bool written = false;
    bool outOfMemory = false;
    // An exception must not leave the thread: the conversion reports memory
    // as memory, anything else as a failed write.
    try {
      bool done = FOutput->Write(FWriting.Bytes());
      if (done && job == TJob::Commit) {
        // An interrupt already sent must not land in the commit either.
        const TInterruptsHeldOff heldOff;
        {
          const std::lock_guard committing(FMutex);
          FCommitting = true;
        }
        done = CommitIfAdmitted();
      }
      written = done;
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (...) {
    }
    FWriting.Clear();
    lock.lock();
    FFailed = FFailed || !written;
    FOutOfMemory = FOutOfMemory || outOfMemory;
    FJob = TJob::None;
    FJobDone.notify_one();
  }
}
