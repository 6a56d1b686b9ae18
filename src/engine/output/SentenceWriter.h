#pragma once
// The sentences of one input on their way into its output, as the output's
// bytes (each sentence followed by CR LF), gathered in chunks that a worker
// thread writes while the scan goes on. So memory stays small whatever the
// output's size, and neither a slow disk nor the final flush keeps the thread
// that scans from yielding. The output is created at the first sentence.
// A file's output whose bytes fit one chunk is written and committed on the
// calling thread instead: it is gone to the system's cache at once, and in a
// batch of many small logs two handovers per file to a thread that a busy
// machine wakes late would cost more than their scans.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "OutputChunk.h"
#include "OutputFile.h"
#include "system/ThreadSync.h"
#include "system/Worker.h"

// Makes the output; nothing when it cannot be created.
using TCreateOutput = std::function<std::unique_ptr<TOutputFile>()>;

class TSentenceWriter {
public:
  // Called again and again while the writer waits for its worker.
  using TWhileWaiting = std::function<void()>;

  // Once stop is set, a wait for the worker is given up, and a write that
  // the output holds up (a pipe whose reader reads nothing) is interrupted.
  // ofFile: the output is a file, whose writes never wait for a reader.
  TSentenceWriter(TCreateOutput createOutput, std::string_view preamble, TWhileWaiting whileWaiting,
                  const std::atomic<bool>& stop, bool ofFile = false);
  TSentenceWriter(const TSentenceWriter&) = delete;
  TSentenceWriter& operator=(const TSentenceWriter&) = delete;
  // Waits for the worker's current write, or once stop is set interrupts it;
  // an output that was not committed leaves nothing behind.
  ~TSentenceWriter();

  // Adds a sentence. False when the output could not be created or written,
  // or a wait was given up. Raises std::bad_alloc, also when the worker ran
  // out of memory.
  bool Append(std::string_view sentence) {
    // Nearly every sentence finds room in the chunk: one comparison.
    if (!FFilling.Fits(sentence, FRoom) && !MakeRoom(sentence)) return false;
    FFilling.Append(sentence);
    ++FCount;
    return true;
  }
  // Hands the sentences gathered so far on to be written once the first of
  // them has waited olderThan, for an input that waits or comes slowly: so a
  // stream's output keeps up with its input. False as Append.
  bool HandOverGathered(std::chrono::steady_clock::duration olderThan = {});
  // Writes the rest and puts the output in place, waiting for it whatever
  // stop says (a write that stop interrupts fails, and a stop that comes
  // before the commit has begun keeps it from beginning). False when that
  // failed.
  bool Commit();

  std::int64_t Count() const { return FCount; }

private:
  enum class TJob { None, Write, Commit };

  // Makes the output at the first sentence, hands the chunk over when the
  // sentence would outgrow it, and notes when the first sentence behind a
  // handover came. False as Append.
  bool MakeRoom(std::string_view sentence);
  bool CommitIfAdmitted();
  bool HandOver(TJob job, bool mayGiveUp);
  bool WaitForWorker(bool mayGiveUp);
  // Under FMutex.
  void InterruptStalledWrite();
  void Work();

  TCreateOutput FCreateOutput;
  TWhileWaiting FWhileWaiting;
  const std::atomic<bool>& FStop;
  bool FOfFile;
  std::unique_ptr<TOutputFile> FOutput;
  TOutputChunk FFilling;  // the chunk being gathered
  std::int64_t FCount = 0;
  std::int64_t FCountHandedOver = 0;  // FCount at the last handover
  // What Append lets the chunk fill without MakeRoom: nothing until the
  // output is made and after each handover, so that the first sentence
  // behind one takes the slow way, TOutputChunk::Size otherwise.
  std::size_t FRoom = 0;
  std::chrono::steady_clock::time_point FFirstGatheredAt;  // of the first sentence behind it

  // Shared with the worker, under FMutex.
  TMutex FMutex;
  TConditionVariable FJobGiven;
  TConditionVariable FJobDone;
  TOutputChunk FWriting;  // the chunk being written
  TJob FJob = TJob::None;
  bool FFailed = false;
  bool FOutOfMemory = false;           // the worker's job failed for memory: raised on this side
  bool FCommitting = false;            // the output's commit is under way
  TWorker FWorker{FMutex, FJobGiven};  // started with the first job
};
