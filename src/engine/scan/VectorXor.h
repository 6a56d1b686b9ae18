#pragma once
// The exclusive-or of the 16 bytes of a vector, which every scan path's sum
// of a sentence comes down to. The halves are folded within the vector, a
// shorter way to the comparison with the checksum than through a general
// register.

#include <emmintrin.h>

inline unsigned XorOfVectorBytes(__m128i bytes) {
  bytes = _mm_xor_si128(bytes, _mm_srli_si128(bytes, 8));
  bytes = _mm_xor_si128(bytes, _mm_srli_epi64(bytes, 32));
  bytes = _mm_xor_si128(bytes, _mm_srli_epi64(bytes, 16));
  bytes = _mm_xor_si128(bytes, _mm_srli_epi64(bytes, 8));
  return static_cast<unsigned>(_mm_cvtsi128_si32(bytes)) & 0xFF;
}
