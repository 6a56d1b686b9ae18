#pragma once
// The scan of one block: a function of the block's bytes and the candidate,
// with no state of its own. The kernel is written once (ScanKernel.h) and
// built for each instruction set; ScanBlock runs the one a path names.

#include <cstddef>
#include <string>
#include <string_view>

#include "LogAccountState.h"
#include "ScanPath.h"

// The block: the unit of the scan and of BytesRead, so of every percentage.
inline constexpr std::size_t BlockSize = 4096;

// Takes the sentences of a block as the scan finds them. A sentence is a view
// into the block or the candidate, valid only during the call; false stops
// the scan behind it.
class TSentenceSink {
public:
  virtual bool Take(std::string_view sentence) = 0;

protected:
  ~TSentenceSink() = default;
};

// A block in memory: Count bytes (at most BlockSize) from Bytes, of which the
// scan examines those from Start on. The scan reads no byte outside
// [Bytes + Start, Bytes + Count).
struct TBlockView {
  const unsigned char* Bytes;
  std::size_t Count;
  std::size_t Start;
};

// Where the scan of a block ended.
struct TBlockScanEnd {
  std::size_t Resume;  // the Start of the next scan of the block; Count when it is used up
  bool Stopped;        // the sink stopped the scan; Resume follows that sentence's line end
};

// Scans block, collecting the current line into candidate and handing every
// sentence to sink; candidate goes into the scan of the next block as it is.
// With an account, whose scan began at the input's first byte, the kernel's
// accounting form keeps it (LogAccountState.h).
TBlockScanEnd ScanBlock(TScanPath path, TBlockView block, std::string& candidate, TSentenceSink& sink,
                        TLogAccountState* account = nullptr);

// The kernel built for each instruction set; each may run only where
// ProcessorHas(its path) holds (ScanPath.h).
TBlockScanEnd ScanBlockSse2(TBlockView block, std::string& candidate, TSentenceSink& sink, TLogAccountState* account);
TBlockScanEnd ScanBlockAvx2(TBlockView block, std::string& candidate, TSentenceSink& sink, TLogAccountState* account);
TBlockScanEnd ScanBlockAvx512(TBlockView block, std::string& candidate, TSentenceSink& sink, TLogAccountState* account);
