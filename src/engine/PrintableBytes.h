#pragma once
// The printable bytes (32 to 126) among sixteen, and the packing of the
// printable ones among eight: a binary record inside a candidate loses its
// other bytes eight at a time, through a byte shuffle looked up by their
// pattern, instead of a step per byte. The shuffle needs SSSE3, which the
// AVX2 and AVX-512 scan paths include; the SSE2 path only tests.

#include <array>
#include <cstdint>
#include <tmmintrin.h>

namespace {

// A bit per printable byte, lowest first.
inline unsigned PrintableBits(__m128i bytes) {
  // Shifted by 96, the printable bytes 32..126 become the signed bytes
  // -128..-34, so one signed comparison tests sixteen of them.
  const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(96));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-33))));
}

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

// Writes the printable ones of the eight bytes at "at" to out, in order,
// and whatever else up to eight bytes in all; returns the end of the
// printable ones.
__attribute__((target("ssse3"))) inline char* PackPrintable8(const unsigned char* at, char* out) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  const TPacking& packing = Packings[PrintableBits(bytes) & 0xFF];
  const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(packing.Shuffle));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
  return out + packing.Count;
}

}  // namespace
