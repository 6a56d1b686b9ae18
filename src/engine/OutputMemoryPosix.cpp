#include "OutputMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/mman.h>
#endif

namespace {

// The large page of x86-64 and of 64-bit ARM with 4 KiB pages.
constexpr std::uintptr_t LargePageSize = std::uintptr_t{2} << 20;

}  // namespace

void AdviseLargePages(void* begin, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Each first touch of a small page is a fault, and faults are dear on a
  // virtual machine; one large page takes the place of 512 of them. Advice
  // covers whole pages, so the range widens to page borders.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#ifdef MADV_COLLAPSE
  // The allocator has written its header just in front of the block, so the
  // first large page already holds a small one and would stay small pages.
  const auto head = reinterpret_cast<std::uintptr_t>(begin) & ~(LargePageSize - 1);
  if (head >= first && head + LargePageSize <= last)
    madvise(reinterpret_cast<void*>(head), LargePageSize, MADV_COLLAPSE);
#endif
#else
  (void)begin;
  (void)size;
#endif
}
