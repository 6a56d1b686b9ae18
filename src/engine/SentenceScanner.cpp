#include "SentenceScanner.h"

#include <algorithm>
#include <optional>

#include "FileNames.h"
#include "InputReadAhead.h"

namespace {

// Where the reads go without a read-ahead.
alignas(64) unsigned char InputBuffer[InputReadSize];

// What the last read delivered, handed to the scan block by block.
unsigned char* ReadBytes = InputBuffer;
std::size_t ReadCount = 0;

// The read-ahead of the input, while a TReadingAhead exists.
std::optional<TInputReadAhead> ReadAhead;

// The account of the input, while a TAccountingScan exists.
TScanAccount* Accounting = nullptr;

void ResetScanner() {
  ReadBuffer = ReadBytes = InputBuffer;
  ReadCount = 0;
  BufferCount = 0;
  BufferPos = 0;
}

}  // namespace

TFileHandle InputFile;
bool InputEnded = true;
std::uint64_t InputSize = 0;
std::uint64_t BytesRead = 0;
unsigned char* ReadBuffer = InputBuffer;
std::size_t BufferCount = 0;
std::size_t BufferPos = 0;

EInOutError::EInOutError(unsigned long errorCode)
    : std::runtime_error("File read error " + std::to_string(errorCode)), ErrorCode(errorCode) {}

namespace {

// The next read of input into ReadBytes: the read ahead's, which reads
// InputFile, the input of every conversion, or a read of its own.
TReadResult Read(TFileHandle input, std::size_t& delivered, unsigned long& errorCode) {
  if (ReadAhead) return ReadAhead->Next(ReadBytes, delivered, errorCode);
  ReadBytes = InputBuffer;
  return ReadFileBlock(input, InputBuffer, InputReadSize, delivered, errorCode);
}

// Moves ReadBuffer to the next block, reading when the last read is used up.
// A short read is not the end: only a read that delivers nothing is.
TScanStep NextBlock(TFileHandle input) {
  unsigned char* next = ReadBuffer + BufferCount;
  if (next == ReadBytes + ReadCount) {
    std::size_t delivered = 0;
    unsigned long errorCode = 0;
    switch (Read(input, delivered, errorCode)) {
      case TReadResult::Delivered: break;
      case TReadResult::Ended: return TScanStep::InputEnd;
      case TReadResult::Waiting: return TScanStep::InputWaiting;
      case TReadResult::Failed: throw EInOutError(errorCode);
    }
    ReadCount = delivered;
    next = ReadBytes;
  }
  ReadBuffer = next;
  BufferCount = std::min(ReadBufferSize, static_cast<std::size_t>(ReadBytes + ReadCount - next));
  BufferPos = 0;
  BytesRead += BufferCount;
  return TScanStep::BlockUsedUp;
}

}  // namespace

bool OpenInputFile(const NativeString& path) {
  ResetScanner();
  InputEnded = true;
  // A NUL would cut the name short and open some other file.
  if (path.empty() || PathLength(path) > MaxInputPathLength || path.find(NativeChar{0}) != NativeString::npos)
    return false;
  std::uint64_t size = 0;
  const auto file = OpenFileForReading(path, size);
  if (!file) return false;
  UseInputFile(*file, size);
  return true;
}

void UseInputFile(TFileHandle input, std::uint64_t size) {
  ResetScanner();
  InputFile = input;
  InputSize = size;
  BytesRead = 0;
  InputEnded = false;
}

// A file of one read gains nothing from a worker: it would read the end once
// more than the scan does alone.
TReadingAhead::TReadingAhead() {
  if (InputFile.MayWait || (InputSize != 0 && InputSize <= InputReadSize)) return;
  ReadAhead.emplace(InputFile);
}

TReadingAhead::~TReadingAhead() {
  ReadAhead.reset();
  StopReading(InputFile);
}

TAccountingScan::TAccountingScan(TLogAccount& account, TRejectSink* rejects) : FAccount(account, rejects) {
  Accounting = &FAccount;
}

TAccountingScan::~TAccountingScan() { Accounting = nullptr; }

void WaitUntilReadAheadRests() {
  if (ReadAhead) ReadAhead->WaitUntilResting();
}

TScanStep ReadSentencesInBlock(TFileHandle input, std::string& candidate, TSentenceSink& sink) {
  if (BufferPos >= BufferCount) {
    const TScanStep step = NextBlock(input);
    if (step == TScanStep::InputEnd) {
      InputEnded = true;
      if (Accounting) Accounting->EndInput(candidate);
      candidate.clear();  // a line without a line end is dropped
    }
    if (step != TScanStep::BlockUsedUp) return step;
  }
  if (!ScanReadBuffer(candidate, sink, Accounting)) return TScanStep::Stopped;
  return ReadBuffer + BufferCount == ReadBytes + ReadCount ? TScanStep::ReadUsedUp : TScanStep::BlockUsedUp;
}

namespace {

// Keeps the first sentence and stops there.
class TFirstSentence final : public TSentenceSink {
public:
  explicit TFirstSentence(std::string& sentence) : FSentence(sentence) {}

  bool Take(std::string_view sentence) override {
    FSentence.assign(sentence);
    return false;
  }

private:
  std::string& FSentence;
};

}  // namespace

void ReadSentence(TFileHandle input, std::string& sentence) {
  sentence.clear();
  TFirstSentence first(sentence);
  std::string candidate;
  for (;;) {
    const TScanStep step = ReadSentencesInBlock(input, candidate, first);
    if (step == TScanStep::Stopped || step == TScanStep::InputEnd) return;
  }
}
