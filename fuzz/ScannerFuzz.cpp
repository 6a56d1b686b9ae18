// The scanner over any bytes, fed in blocks of any sizes: the sentences it
// returns are exactly those of the plain whole-buffer rules. The first byte
// seeds the block sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceRules.h"
#include "SentenceScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned seed = data[0];
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::string> sentences;
  std::string candidate;
  for (std::size_t offset = 0; offset < log.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t block = std::min<std::size_t>(1 + (seed >> 16) % ReadBufferSize, log.size() - offset);
    std::memcpy(ReadBuffer, log.data() + offset, block);
    BufferCount = block;
    BufferPos = 0;
    while (ScanReadBuffer(candidate)) {
      sentences.push_back(candidate);
      candidate.clear();
    }
    offset += block;
  }
  if (sentences != Reference::Sentences(log)) std::abort();
  return 0;
}
