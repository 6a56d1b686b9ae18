#pragma once
// Reads one input file in large reads, hands it to the scan in 4096-byte
// blocks, and hands out the sentences it accepts. Its state exists once, for
// one input.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FileAccess.h"
#include "LogAccount.h"
#include "NativeText.h"
#include "ScanAccount.h"

// The block: the unit of the scan and of BytesRead, so of every percentage.
inline constexpr std::size_t ReadBufferSize = 4096;

// What one system read asks for: whole blocks, few calls (each is a round trip
// to the server under Wine), and still within the processor's second-level
// cache.
inline constexpr std::size_t InputReadSize = 256 * ReadBufferSize;

// Paths of 260 characters and more are refused, as Windows refuses them
// without long-path support.
inline constexpr std::size_t MaxInputPathLength = 259;

// A sentence is at most this long. In a longer line only the tails that
// begin within this distance of the line end are examined, which bounds the
// memory a line without line ends can take.
inline constexpr std::size_t MaxSentenceLength = std::size_t{1} << 20;

extern TFileHandle InputFile;
extern bool InputEnded;  // failed to open, or read to its end
extern std::uint64_t InputSize;
extern std::uint64_t BytesRead;    // whole blocks, so it runs ahead by less than one block
extern unsigned char* ReadBuffer;  // the current block, within the last read
extern std::size_t BufferCount;    // bytes of the current block
extern std::size_t BufferPos;      // index of the next byte to examine

// A block read that the system reported as failed.
class EInOutError : public std::runtime_error {
public:
  explicit EInOutError(unsigned long errorCode);
  unsigned long ErrorCode;
};

// Opens path as the scanner's input and resets the scanner. Never raises;
// false (with InputEnded set) when the file cannot be opened.
bool OpenInputFile(const NativeString& path);

// Makes an input that is open already (standard input) the scanner's input
// and resets the scanner; size is 0 when it is unknown.
void UseInputFile(TFileHandle input, std::uint64_t size);

// While one exists, InputFile, when it is a file and not a stream, and
// larger than one read, is read ahead of the scan on a worker thread
// (InputReadAhead.h). Made once the input is open; it must go before the
// input is closed, and its worker goes with it, as does the worker that
// reads a stream that cannot be polled (StopReading). Raises
// std::system_error when the worker cannot be started.
class TReadingAhead {
public:
  TReadingAhead();
  TReadingAhead(const TReadingAhead&) = delete;
  TReadingAhead& operator=(const TReadingAhead&) = delete;
  ~TReadingAhead();
};

// Waits until the read-ahead, if there is one, has no read under way and
// starts none before the scan moves on to the next read. For tests that
// change an input in mid-read: the change then meets every read behind the
// one that is read ahead already.
void WaitUntilReadAheadRests();

// Takes the sentences of a block as the scan finds them. A sentence is a view
// into the block or the candidate, valid only during the call; false stops
// the scan behind it.
class TSentenceSink {
public:
  virtual bool Take(std::string_view sentence) = 0;

protected:
  ~TSentenceSink() = default;
};

// Scans ReadBuffer from BufferPos on, collecting the current line into
// candidate and handing every sentence to sink. True when the buffer is used
// up; false when sink stopped the scan (BufferPos then follows the line end
// of the sentence it took last). With an account, whose scan has begun at
// the input's first byte, the scan keeps it too.
bool ScanReadBuffer(std::string& candidate, TSentenceSink& sink, TScanAccount* account = nullptr);

// While one exists, the scan of the input keeps its account (LogAccount.h)
// and hands every line it does not keep to rejects, when given. Made before
// the input is opened, so that the account covers it from its first byte.
class TAccountingScan {
public:
  TAccountingScan(TLogAccount& account, TRejectSink* rejects);
  TAccountingScan(const TAccountingScan&) = delete;
  TAccountingScan& operator=(const TAccountingScan&) = delete;
  ~TAccountingScan();

  // The input was read to its end: the account covers all of it.
  bool InputCovered() const { return FAccount.InputEnded; }

private:
  TScanAccount FAccount;
};

// How far one step of the scan got.
enum class TScanStep {
  Stopped,       // the sink stopped the scan
  BlockUsedUp,   // the block ended; candidate holds the line so far
  ReadUsedUp,    // so did the bytes of the last read: the next step reads
  InputWaiting,  // an input that may wait had no bytes yet
  InputEnd,      // InputEnded is set and candidate empty
};

// Scans on from the line in candidate, reading at most one block, so that the
// caller regains control at every block; candidate goes back into the next
// call as it is. Raises EInOutError when a block read fails.
TScanStep ReadSentencesInBlock(TFileHandle input, std::string& candidate, TSentenceSink& sink);

// Puts the next accepted sentence into sentence. At the end of the input
// sentence is empty and InputEnded is set. Raises EInOutError when a block
// read fails.
void ReadSentence(TFileHandle input, std::string& sentence);
