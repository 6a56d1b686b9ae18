#pragma once
// The block as the scan kernel (ScanKernel.h) and its accounting form
// (ScanKernelAccounting.h) read it: its bytes and their masks, and the
// printable bytes of a stretch of it. Built for each instruction set, as the
// kernel is: the includer defines VANTREL_SCAN_TARGET, and everything here
// has internal linkage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BlockMasks.h"
#include "PrintableBytes.h"
#include "SentenceRules.h"

namespace {

// The block being scanned: its bytes from base, and their masks.
struct TBlock {
  TBytePtr Base;
  std::size_t Begin;  // the position of its first byte
  std::size_t End;    // the position behind its last byte
  TBlockMasks Masks;
  bool LineMasksMade = false;

  std::string_view Text(std::size_t from, std::size_t to) const {
    return {reinterpret_cast<const char*>(Base + from), to - from};
  }

  // The printable ones of the 64 bytes from position at on, as the mask has
  // them: a bit each, lowest first.
  std::uint64_t PrintableBits(std::size_t at) const {
    const std::size_t word = at / 64;
    const std::size_t shift = at % 64;
    // Two shifts, as a shift by 64 is undefined.
    return ~((Masks.NotPrintable[word] >> shift) | ((Masks.NotPrintable[word + 1] << 1) << (63 - shift)));
  }
};

// Appends the printable bytes of [from, to) to the candidate, dropping the
// others. Binary records mix both byte for byte, so this keeps branches out
// of the loop: eight bytes at a time where the instruction set packs them,
// their pattern taken from the mask for 64 bytes at once, then one by one. A
// packing writes eight bytes, never beyond the stretch's room.
template <class TBytes>
VANTREL_SCAN_TARGET inline void AppendPrintable(std::string& candidate, const TBlock& block, std::size_t from,
                                                std::size_t to) {
  const std::size_t kept = candidate.size();
  candidate.resize(kept + (to - from));
  char* out = candidate.data() + kept;
  if constexpr (TBytes::PacksPrintable) {
    while (to - from >= 8) {
      std::uint64_t printable = block.PrintableBits(from);
      const std::size_t packings = std::min<std::size_t>((to - from) / 8, 8);
      for (std::size_t i = 0; i != packings; ++i, from += 8, printable >>= 8)
        out = PackPrintable8(block.Base + from, static_cast<std::uint8_t>(printable), out);
    }
  }
  for (TBytePtr at = block.Base + from, end = block.Base + to; at != end; ++at) {
    *out = static_cast<char>(*at);
    out += IsPrintable(*at);
  }
  candidate.resize(static_cast<std::size_t>(out - candidate.data()));
}

// The last ChecksumFieldReach printable bytes of [from, lineEnd), found
// through the mask, into the end of last; how many there are, when fewer.
inline std::size_t LastPrintable(const TBlock& block, std::size_t from, std::size_t lineEnd, char* last) {
  constexpr std::size_t wanted = ChecksumFieldReach;
  std::size_t count = 0;
  std::size_t word = lineEnd / 64;
  std::uint64_t printable = ~block.Masks.NotPrintable[word] & ~(~std::uint64_t{0} << (lineEnd % 64));
  while (count != wanted) {
    if (printable == 0) {
      if (word == from / 64) return count;
      printable = ~block.Masks.NotPrintable[--word];
      continue;
    }
    const auto bit = static_cast<std::size_t>(63 - __builtin_clzll(printable));
    if (word * 64 + bit < from) return count;
    last[wanted - ++count] = static_cast<char>(block.Base[word * 64 + bit]);
    printable &= ~(std::uint64_t{1} << bit);
  }
  return count;
}

}  // namespace
