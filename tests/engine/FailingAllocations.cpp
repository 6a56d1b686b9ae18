#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

std::atomic<long> AllocationsUntilFailure{0};

void* operator new(std::size_t size) {
  if (AllocationsUntilFailure > 0 && --AllocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The operator new above takes its memory from malloc; GCC does not see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
