// The block scan 64 bytes at a time, with AVX-512BW, whose comparisons give
// bit masks directly and whose masked loads read the last bytes of a block
// without touching a byte behind it. Only this file's functions are built for
// AVX-512 (a target attribute, not a compiler flag).
#include <immintrin.h>

#define VANTREL_SCAN_TARGET __attribute__((target("avx512f,avx512bw")))
#include "ScanKernel.h"
#include "VectorXor.h"

namespace {

struct TAvx512Bytes {
  using TVector = __m512i;
  static constexpr std::size_t Width = 64;
  static constexpr bool PacksPrintable = true;
  static constexpr bool LoadsPartly = true;

  VANTREL_SCAN_TARGET static TVector Load(TBytePtr at) { return _mm512_loadu_si512(at); }

  // The bytes whose bits are set in wanted, the others zero and not read.
  VANTREL_SCAN_TARGET static TVector LoadOnly(TBytePtr at, std::uint64_t wanted) {
    return _mm512_maskz_loadu_epi8(wanted, at);
  }

  // The first count bytes (up to 64), the others zero and not read.
  VANTREL_SCAN_TARGET static TVector LoadFirst(TBytePtr at, std::size_t count) {
    return LoadOnly(at, count == 0 ? 0 : ~std::uint64_t{0} >> (64 - count));
  }

  VANTREL_SCAN_TARGET static std::uint64_t NotPrintable(TVector bytes) {
    // Less 32, the printable bytes 32..126 are 0..94 unsigned.
    return _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(32)), _mm512_set1_epi8(94));
  }

  VANTREL_SCAN_TARGET static std::uint64_t Equal(TVector bytes, char byte) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(byte));
  }

  VANTREL_SCAN_TARGET static TVector Zero() { return _mm512_setzero_si512(); }
  VANTREL_SCAN_TARGET static TVector Xor(TVector a, TVector b) { return _mm512_xor_si512(a, b); }
  VANTREL_SCAN_TARGET static unsigned FoldXor(TVector bytes) {
    // The masked extracts: GCC 12 warns of an undefined value in the plain ones.
    const __m256i half = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xF, bytes, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xF, bytes, 1));
    return XorOfVectorBytes(_mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1)));
  }
};

}  // namespace

VANTREL_SCAN_TARGET TBlockScanEnd ScanBlockAvx512(TBlockView block, std::string& candidate, TSentenceSink& sink,
                                                  TLogAccountState* account) {
  return ScanBlockOn<TAvx512Bytes>(block, candidate, sink, account);
}
