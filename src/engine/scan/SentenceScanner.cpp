#include "SentenceScanner.h"

#include <algorithm>
#include <optional>

#include "InputReadAhead.h"
#include "system/FileNames.h"

TFileHandle InputFile;
bool InputEnded = true;
std::uint64_t InputSize = 0;
std::uint64_t BytesRead = 0;
unsigned char* ReadBuffer = nullptr;
std::size_t BufferCount = 0;
std::size_t BufferPos = 0;

EInOutError::EInOutError(unsigned long errorCode)
    : std::runtime_error("File read error " + std::to_string(errorCode)), ErrorCode(errorCode) {}

namespace {

static_assert(InputReadSize % BlockSize == 0, "a read ends where a block does");

// The reading state of the one input: the last read, the block of it under
// the scan, the read-ahead and the scan path. Each change of what the
// module-level names mirror is published before the sink or the caller can
// look at them.
class TScanner {
public:
  // No input, until Use: what an open that fails leaves. The counts of the
  // last input stay.
  void Reset() {
    FInput = TFileHandle{};
    FEnded = true;
    FRead = FOwnRead;
    FReadCount = 0;
    FBlock = FOwnRead;
    FBlockCount = 0;
    FBlockPos = 0;
    Publish();
  }

  void Use(TFileHandle input, std::uint64_t size) {
    Reset();
    FInput = input;
    FSize = size;
    FBytesRead = 0;
    FEnded = false;
    Publish();
  }

  // A file of one read gains nothing from a worker: it would read the end
  // once more than the scan does alone.
  void StartReadAhead() {
    if (FInput.MayWait || (FSize != 0 && FSize <= InputReadSize)) return;
    FReadAhead.emplace(FInput);
  }

  void StopReadAhead() {
    FReadAhead.reset();
    StopReading(FInput);
  }

  void WaitUntilReadAheadRests() {
    if (FReadAhead) FReadAhead->WaitUntilResting();
  }

  TScanPath Path() {
    if (!FPath) FPath = ChosenScanPath();
    return *FPath;
  }

  // The account the scan keeps from now on; nothing: none.
  void KeepAccount(TLogAccountState* account) { FAccount = account; }

  bool SelectPath(TScanPath path) {
    if (!ProcessorHas(path)) return false;
    FPath = path;
    return true;
  }

  TScanStep ScanOn(TFileHandle input, std::string& candidate, TSentenceSink& sink) {
    if (FBlockPos >= FBlockCount) {
      switch (NextBlock(input)) {
      case TReadResult::Delivered:
        Publish();  // the sink may show the progress
        break;
      case TReadResult::Ended:
        FEnded = true;
        Publish();
        if (FAccount) FAccount->EndInput(candidate);
        candidate.clear();  // a line without a line end is dropped
        return TScanStep::InputEnd;
      case TReadResult::Waiting:
        return TScanStep::InputWaiting;
      case TReadResult::Failed:
        break;  // raised by NextBlock
      }
    }
    const TBlockScanEnd end = ScanBlock(Path(), {FBlock, FBlockCount, FBlockPos}, candidate, sink, FAccount);
    FBlockPos = end.Resume;
    Publish();
    if (end.Stopped) return TScanStep::Stopped;
    return FBlock + FBlockCount == FRead + FReadCount ? TScanStep::ReadUsedUp : TScanStep::BlockUsedUp;
  }

private:
  // The next read of input into FRead: the read-ahead's, which reads
  // InputFile, the input of every conversion, or a read of its own.
  TReadResult Read(TFileHandle input, std::size_t& delivered, unsigned long& errorCode) {
    if (FReadAhead) return FReadAhead->Next(FRead, delivered, errorCode);
    FRead = FOwnRead;
    return ReadInput(input, FOwnRead, InputReadSize, delivered, errorCode);
  }

  // Moves on to the next block, reading when the last read is used up. A
  // short read is not the end: only a read that delivers nothing is. Raises
  // EInOutError when the read fails.
  TReadResult NextBlock(TFileHandle input) {
    unsigned char* next = FBlock + FBlockCount;
    if (next == FRead + FReadCount) {
      std::size_t delivered = 0;
      unsigned long errorCode = 0;
      const TReadResult result = Read(input, delivered, errorCode);
      if (result == TReadResult::Failed) throw EInOutError(errorCode);
      if (result != TReadResult::Delivered) return result;
      FReadCount = delivered;
      next = FRead;
    }
    FBlock = next;
    FBlockCount = std::min(BlockSize, static_cast<std::size_t>(FRead + FReadCount - next));
    FBlockPos = 0;
    FBytesRead += FBlockCount;
    return TReadResult::Delivered;
  }

  // The one place that writes the scanner's module-level names.
  void Publish() const {
    InputFile = FInput;
    InputEnded = FEnded;
    InputSize = FSize;
    BytesRead = FBytesRead;
    ReadBuffer = FBlock;
    BufferCount = FBlockCount;
    BufferPos = FBlockPos;
  }

  // Where the reads go without a read-ahead.
  alignas(64) unsigned char FOwnRead[InputReadSize];

  TFileHandle FInput;
  std::uint64_t FSize = 0;
  std::uint64_t FBytesRead = 0;
  bool FEnded = true;
  unsigned char* FRead = FOwnRead;  // the bytes of the last read
  std::size_t FReadCount = 0;
  unsigned char* FBlock = FOwnRead;  // the block under the scan, within the last read
  std::size_t FBlockCount = 0;
  std::size_t FBlockPos = 0;  // where its scan goes on
  std::optional<TInputReadAhead> FReadAhead;
  std::optional<TScanPath> FPath;
  TLogAccountState* FAccount = nullptr;
};

TScanner Scanner;

}  // namespace

bool OpenInputFile(const NativeString& path) {
  Scanner.Reset();
  // A NUL would cut the name short and open some other file.
  if (path.empty() || PathLength(path) > MaxInputPathLength || path.find(NativeChar{0}) != NativeString::npos)
    return false;
  std::uint64_t size = 0;
  const auto file = OpenFileForReading(path, size);
  if (!file) return false;
  UseInputFile(*file, size);
  return true;
}

void UseInputFile(TFileHandle input, std::uint64_t size) { Scanner.Use(input, size); }

TReadAheadScope::TReadAheadScope() { Scanner.StartReadAhead(); }

TReadAheadScope::~TReadAheadScope() { Scanner.StopReadAhead(); }

void WaitUntilReadAheadRests() { Scanner.WaitUntilReadAheadRests(); }

TLogAccountScope::TLogAccountScope(TLogAccount& account, TRejectSink* rejects) : FState(account, rejects) {
  Scanner.KeepAccount(&FState);
}

TLogAccountScope::~TLogAccountScope() { Scanner.KeepAccount(nullptr); }

TScanPath ScanPathInUse() { return Scanner.Path(); }

bool SelectScanPath(TScanPath path) { return Scanner.SelectPath(path); }

TScanStep ReadSentencesInBlock(TFileHandle input, std::string& candidate, TSentenceSink& sink) {
  return Scanner.ScanOn(input, candidate, sink);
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
