#pragma once
// Reads one input file in large reads, hands it to the scan in 4096-byte
// blocks, and hands out the sentences it accepts. Its state exists once, for
// one input.
//
// The way of a sentence, stage by stage (the thread in brackets; the
// conversion's is the window program's one thread, or the console tool's
// main thread):
// - way in: the console tool's main (cli/main.cpp) hands its arguments to
//   ConvertFiles (ConvertFiles.cpp), one file each, and the window program
//   (main.cpp) its ";"-separated file list; the batch converts its entries
//   one after another, each by ConvertFile (ConvertFile.cpp), or by the
//   console's own entry for "-", ConvertStandardInput
//   (cli/StandardStreams.cpp) [conversion].
// - open and close: ConvertFile opens the input by OpenInputFile, below,
//   with the report of the open (OpenReported), and closes InputFile itself
//   in every outcome behind a successful open (TInputFileCloser); the
//   scanner never closes it. Standard input is made the input by
//   UseInputFile and stays open, as it is the process's. The conversion of
//   the open input (ConvertStream) spans a TReadAheadScope, whose worker is
//   gone before the input is closed [conversion].
// - read: up to InputReadSize bytes of the input at a time, by ReadInput
//   (FileAccessPosix.cpp, FileAccessWin32.cpp), on a worker thread ahead of
//   the scan for a file larger than one read (InputReadAhead.cpp), else on
//   the conversion's thread; a Windows pipe that cannot be peeked is read on
//   its own worker (PipeReaderWin32.cpp).
// - block: the reads cut into blocks of BlockSize bytes by the scanner
//   object in SentenceScanner.cpp [conversion], which holds the reads, the
//   read-ahead and the scan path, and publishes its state in the names below.
// - line, candidate: the kernel (ScanKernel.h over ScanKernelBlock.h and
//   BlockMasks.h), built for each instruction set in ScanBlockSse2.cpp,
//   ScanBlockAvx2.cpp and ScanBlockAvx512.cpp, and run through ScanBlock
//   (ScanBlock.cpp) on the path ScanPath.cpp chose [conversion]. It goes
//   from "$" to line end through the block's bit masks and collects a line
//   that crosses blocks or holds bytes that are not printable into the
//   candidate.
// - account: while a TLogAccountScope exists, below (made by the console
//   tool's TLogAccountReport around each entry, for --stats and --rejects),
//   the scanner hands its TLogAccountState to each ScanBlock, and the kernel
//   runs in its accounting form (ScanKernelAccounting.h), which fills the
//   entry's TLogAccount (LogAccount.h) as the scan decides [conversion].
// - sentence: a candidate that passes the rules (SentenceRules.h, the
//   checksum's parts in CheckSentence.h), handed to a TSentenceSink: in a
//   conversion, the one in ConvertFile.cpp that passes it to the writer
//   [conversion].
// - output: created at the first sentence by the createOutput callback that
//   the conversion hands to the writer (CreateOutputFile, beside the input or
//   in the output folder; standard output for "-"), so that an input without
//   a sentence leaves none [conversion].
// - chunk: the sentences gathered with their line ends (SentenceWriter.h,
//   OutputChunk.h) [conversion].
// - write: the chunks written by the writer's worker (SentenceWriter.cpp,
//   OutputFile*.cpp) and committed in OutputCommit.cpp's order [worker; a
//   file's output of one chunk, at its end, conversion].
//
// CheckSentence (CheckSentence.cpp) is the plain form of the checksum test;
// the kernel's fast forms of it (IsUsualSentence, FindSentence) are built
// from the same parts. The fuzz targets hold both to the plain restatement
// of the rules in fuzz/ReferenceRules.h: CheckSentenceFuzz the test,
// ScannerFuzz the kernel on every path, in both its forms: the plain one and
// the one that keeps the account of the lines, whose account it holds to
// fuzz/ReferenceAccount.h. A change of the scan must keep passing, on every
// path the processor has (VANTREL_SCAN): the scanner's tests, the fuzz
// targets (make test-fuzz runs ScannerFuzz once per path), and on the
// Windows build the check that no wide register is spilled with an aligned
// move, as the Windows stack is aligned to 16 bytes only
// (scripts/check-wide-stack-moves.sh build/windows).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "InputReadSize.h"
#include "LogAccount.h"
#include "LogAccountState.h"
#include "ScanBlock.h"
#include "ScanPath.h"
#include "system/FileAccess.h"
#include "system/NativeText.h"

// Paths of 260 characters and more are refused, as Windows refuses them
// without long-path support.
inline constexpr std::size_t MaxInputPathLength = 259;

// The scanner's state as the conversion, the window program and the tests
// read it: a mirror of the scanner object, which writes it in one place,
// whenever its own state changes. Only InputFile is also changed outside,
// when the caller closes it.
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

// The span of a conversion in which the scanner reads InputFile ahead of the
// scan on a worker thread (TInputReadAhead, InputReadAhead.h), when it is a
// file and not a stream, and larger than one read. Made once the input is
// open; it must go before the input is closed, and the worker goes with it,
// as does the worker that reads a stream that cannot be polled
// (StopReading). Raises std::system_error when the worker cannot be started.
class TReadAheadScope {
public:
  TReadAheadScope();
  TReadAheadScope(const TReadAheadScope&) = delete;
  TReadAheadScope& operator=(const TReadAheadScope&) = delete;
  ~TReadAheadScope();
};

// Waits until the read-ahead, if there is one, has no read under way and
// starts none before the scan moves on to the next read. For tests that
// change an input in mid-read: the change then meets every read behind the
// one that is read ahead already.
void WaitUntilReadAheadRests();

// The path the scan takes: ChosenScanPath (ScanPath.h), chosen at the first
// scan or call, unless SelectScanPath chose another.
TScanPath ScanPathInUse();

// Makes the scan take path from now on; false, and nothing changes, when the
// processor lacks it. Not for use while another thread scans.
bool SelectScanPath(TScanPath path);

// While one exists, the scan of the input keeps its account (LogAccount.h)
// and hands every line it does not keep to rejects, when given. Made before
// the input is opened, so that the account covers it from its first byte.
class TLogAccountScope {
public:
  TLogAccountScope(TLogAccount& account, TRejectSink* rejects);
  TLogAccountScope(const TLogAccountScope&) = delete;
  TLogAccountScope& operator=(const TLogAccountScope&) = delete;
  ~TLogAccountScope();

  // The input was read to its end: the account covers all of it.
  bool InputCovered() const { return FState.InputEnded; }

private:
  TLogAccountState FState;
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
