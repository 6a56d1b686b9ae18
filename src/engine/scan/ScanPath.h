#pragma once
// The kernel of the block scan exists once for each instruction set of x86-64
// that it can use. The scanner takes the widest one the processor has;
// VANTREL_SCAN=sse2|avx2|avx512 asks for another one, so that tests, fuzzing
// and benchmarks can run every path this processor has; a path that it lacks
// is never taken.

#include <optional>
#include <string_view>

enum class TScanPath { Sse2, Avx2, Avx512 };

inline constexpr TScanPath ScanPaths[] = {TScanPath::Sse2, TScanPath::Avx2, TScanPath::Avx512};

// "sse2", "avx2" or "avx512", as VANTREL_SCAN names them.
std::string_view ScanPathName(TScanPath path);
std::optional<TScanPath> ScanPathNamed(std::string_view name);

// True when the processor and the system (which must save the wide
// registers) both support the path.
bool ProcessorHas(TScanPath path);

// VANTREL_SCAN's path when the processor has it, else the widest it has.
TScanPath ChosenScanPath();
