#pragma once
// The engine's seam to the memory that holds an output while it is built.

#include <cstddef>

// Asks the system to back the memory with large pages, where it has them.
// Only advice: the memory stays as it was allocated and freed.
void AdviseLargePages(void* begin, std::size_t size);
