// The block scan 32 bytes at a time, with AVX2. Only this file's functions
// are built for AVX2 (a target attribute, not a compiler flag), so nothing
// shared with the rest of the program can carry its instructions.
#include <immintrin.h>

#define VANTREL_SCAN_TARGET __attribute__((target("avx2")))
#include "ScanKernel.h"
#include "VectorXor.h"

namespace {

struct TAvx2Bytes {
  using TVector = __m256i;
  static constexpr std::size_t Width = 32;
  static constexpr bool PacksPrintable = true;
  static constexpr bool LoadsPartly = false;

  VANTREL_SCAN_TARGET static TVector Load(TBytePtr at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  VANTREL_SCAN_TARGET static std::uint64_t NotPrintable(TVector bytes) {
    // Shifted by 96, the printable bytes 32..126 become the signed bytes
    // -128..-34, so one signed comparison tests 32 of them.
    const __m256i printable = _mm256_cmpgt_epi8(_mm256_set1_epi8(-33), _mm256_add_epi8(bytes, _mm256_set1_epi8(96)));
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(printable));
  }

  VANTREL_SCAN_TARGET static std::uint64_t Equal(TVector bytes, char byte) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte))));
  }

  VANTREL_SCAN_TARGET static TVector Zero() { return _mm256_setzero_si256(); }
  VANTREL_SCAN_TARGET static TVector Xor(TVector a, TVector b) { return _mm256_xor_si256(a, b); }
  VANTREL_SCAN_TARGET static TVector And(TVector a, TVector b) { return _mm256_and_si256(a, b); }
  VANTREL_SCAN_TARGET static unsigned FoldXor(TVector bytes) {
    return XorOfVectorBytes(_mm_xor_si128(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
  }
};

}  // namespace

VANTREL_SCAN_TARGET TBlockScanEnd ScanBlockAvx2(TBlockView block, std::string& candidate, TSentenceSink& sink,
                                                TLogAccountState* account) {
  return ScanBlockOn<TAvx2Bytes>(block, candidate, sink, account);
}
