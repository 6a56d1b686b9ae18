// The block scan sixteen bytes at a time, with SSE2, which every x86-64 has.
#include <emmintrin.h>

#define VANTREL_SCAN_TARGET
#include "ScanKernel.h"
#include "VectorXor.h"

namespace {

struct TSse2Bytes {
  using TVector = __m128i;
  static constexpr std::size_t Width = 16;
  static constexpr bool PacksPrintable = false;
  static constexpr bool LoadsPartly = false;

  static TVector Load(TBytePtr at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

  static std::uint64_t NotPrintable(TVector bytes) {
    // Shifted by 96, the printable bytes 32..126 become the signed bytes
    // -128..-34, so one signed comparison tests sixteen of them.
    const __m128i printable = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(96)), _mm_set1_epi8(-33));
    return static_cast<unsigned>(_mm_movemask_epi8(printable)) ^ 0xFFFFu;
  }

  static std::uint64_t Equal(TVector bytes, char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
  }

  static TVector Zero() { return _mm_setzero_si128(); }
  static TVector Xor(TVector a, TVector b) { return _mm_xor_si128(a, b); }
  static TVector And(TVector a, TVector b) { return _mm_and_si128(a, b); }
  static unsigned FoldXor(TVector bytes) { return XorOfVectorBytes(bytes); }
};

}  // namespace

TBlockScanEnd ScanBlockSse2(TBlockView block, std::string& candidate, TSentenceSink& sink, TLogAccountState* account) {
  return ScanBlockOn<TSse2Bytes>(block, candidate, sink, account);
}
