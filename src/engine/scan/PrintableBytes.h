#pragma once
// The printable bytes, 32 to 126: the test of one byte, and the packing of
// the printable ones among eight, so that a binary record inside a candidate
// loses its other bytes eight at a time, through a byte shuffle looked up by
// their pattern, instead of a step per byte. The test of a vector is each
// scan path's own (TBytes::NotPrintable), and the packing takes its pattern
// from the block's mask. The shuffle needs SSSE3, which the AVX2 and AVX-512
// scan paths include; the SSE2 path does not pack.

#include <array>
#include <cstdint>
#include <tmmintrin.h>

namespace {

inline bool IsPrintable(unsigned char byte) { return byte >= 32 && byte <= 126; }

// For each pattern of eight bits, the shuffle that gathers the bytes of its
// set bits, lowest first, and how many they are.
struct TPacking {
  std::uint64_t Shuffle;
  unsigned char Count;
};

inline constexpr auto Packings = [] {
  std::array<TPacking, 256> packings{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    std::uint64_t shuffle = 0;
    unsigned char count = 0;
    for (unsigned byte = 0; byte < 8; ++byte)
      if ((pattern >> byte & 1) != 0) shuffle |= std::uint64_t{byte} << (8 * count++);
    packings[pattern] = {shuffle, count};
  }
  return packings;
}();

// Writes the printable ones of the eight bytes at "at", whose bits are set
// in printable (lowest first), to out, in order, and whatever else up to
// eight bytes in all; returns the end of the printable ones.
__attribute__((target("ssse3"))) inline char* PackPrintable8(const unsigned char* at, std::uint8_t printable,
                                                             char* out) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  const TPacking& packing = Packings[printable];
  const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(packing.Shuffle));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
  return out + packing.Count;
}

}  // namespace
