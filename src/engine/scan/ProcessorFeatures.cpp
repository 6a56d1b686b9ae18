// From cpuid. The system must also save the wide registers across task
// switches (XCR0), or the first such instruction faults.
#include "ProcessorFeatures.h"

#include <cpuid.h>

#include <cstdint>

namespace {

constexpr unsigned OsSavesRegistersBit = 1u << 27;  // leaf 1, ecx: OSXSAVE
constexpr unsigned AvxBit = 1u << 28;               // leaf 1, ecx
constexpr unsigned Avx2Bit = 1u << 5;               // leaf 7, ebx
constexpr unsigned Avx512FoundationBit = 1u << 16;  // leaf 7, ebx: AVX512F
constexpr unsigned Avx512BytesBit = 1u << 30;       // leaf 7, ebx: AVX512BW
constexpr std::uint64_t SavedYmmState = 0x6;        // XCR0: SSE and AVX state
constexpr std::uint64_t SavedZmmState = 0xE6;       // and opmask, upper ZMM, ZMM16-31

std::uint64_t SavedRegisterState() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & OsSavesRegistersBit) == 0 || (ecx & AvxBit) == 0) return 0;
  unsigned low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
}

unsigned ExtendedFeatures() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return 0;
  return ebx;
}

bool Has(unsigned features, unsigned bits) { return (features & bits) == bits; }

}  // namespace

bool ProcessorHasAvx2() {
  return (SavedRegisterState() & SavedYmmState) == SavedYmmState && Has(ExtendedFeatures(), Avx2Bit);
}

bool ProcessorHasAvx512Bytes() {
  return (SavedRegisterState() & SavedZmmState) == SavedZmmState &&
         Has(ExtendedFeatures(), Avx2Bit | Avx512FoundationBit | Avx512BytesBit);
}
