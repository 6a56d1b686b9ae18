// The dispatch between the kernels of the instruction sets.
#include "ScanBlock.h"

TBlockScanEnd ScanBlock(TScanPath path, TBlockView block, std::string& candidate, TSentenceSink& sink,
                        TLogAccountState* account) {
  switch (path) {
  case TScanPath::Avx512:
    return ScanBlockAvx512(block, candidate, sink, account);
  case TScanPath::Avx2:
    return ScanBlockAvx2(block, candidate, sink, account);
  case TScanPath::Sse2:
    break;
  }
  // Reached for Sse2 and for any path value that no case names, so the SSE2 kernel, which every
  // x86-64 can run, is the fallback.
  return ScanBlockSse2(block, candidate, sink, account);
}
