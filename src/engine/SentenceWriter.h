#pragma once
// The sentences of one input on their way into its output, as the output's
// bytes (each sentence followed by CR LF), gathered in chunks that a worker
// thread writes while the scan goes on. So memory stays small whatever the
// output's size, and neither a slow disk nor the final flush keeps the thread
// that scans from yielding. The output is created at the first sentence.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "OutputChunk.h"
#include "OutputFile.h"
#include "ThreadSync.h"

// Makes the output; nothing when it cannot be created.
using TCreateOutput = std::function<std::unique_ptr<TOutputFile>()>;

class TSentenceWriter {
public:
  // Called again and again while the writer waits for its worker; false
  // gives up a wait that can be given up (an abort).
  using TWhileWaiting = std::function<bool()>;

  TSentenceWriter(TCreateOutput createOutput, std::string_view preamble, TWhileWaiting whileWaiting);
  TSentenceWriter(const TSentenceWriter&) = delete;
  TSentenceWriter& operator=(const TSentenceWriter&) = delete;
  // Waits for the worker's current write; an output that was not committed
  // leaves nothing behind.
  ~TSentenceWriter();

  // Adds a sentence. False when the output could not be created or written,
  // or a wait was given up. Raises std::bad_alloc, also when the worker ran
  // out of memory.
  bool Append(std::string_view sentence) {
    // Nearly every sentence finds the output made and room in the chunk.
    if ((!FOutput || !FFilling.Fits(sentence)) && !MakeRoom(sentence)) return false;
    FFilling.Append(sentence);
    ++FCount;
    return true;
  }
  // Hands the sentences gathered so far on to be written, for an input that
  // waits: so a stream's output keeps up with a slow input. False as Append.
  bool HandOverGathered();
  // Writes the rest and puts the output in place, waiting for it whatever
  // whileWaiting answers. False when that failed.
  bool Commit();

  std::int64_t Count() const { return FCount; }

private:
  enum class TJob { None, Write, Commit };

  // Makes the output at the first sentence, and hands the chunk over when
  // the sentence would outgrow it. False as Append.
  bool MakeRoom(std::string_view sentence);
  bool HandOver(TJob job, bool mayGiveUp);
  bool WaitForWorker(bool mayGiveUp);
  void Work();

  TCreateOutput FCreateOutput;
  TWhileWaiting FWhileWaiting;
  std::unique_ptr<TOutputFile> FOutput;
  TOutputChunk FFilling;  // the chunk being gathered
  std::int64_t FCount = 0;

  // Shared with the worker, under FMutex.
  TMutex FMutex;
  TConditionVariable FJobGiven;
  TConditionVariable FJobDone;
  TOutputChunk FWriting;  // the chunk being written
  TJob FJob = TJob::None;
  bool FFailed = false;
  bool FOutOfMemory = false;  // the worker's job failed for memory: raised on this side
  bool FStopping = false;
  std::thread FWorker;  // started with the first job
};
