#pragma once
// The program's operator new, replaced so that a test can make one chosen
// allocation fail (FailingAllocations.cpp, linked into the test program).

#include <atomic>

// The allocation that is to fail, counted from the arming on; 0 when none.
extern std::atomic<long> AllocationsUntilFailure;
