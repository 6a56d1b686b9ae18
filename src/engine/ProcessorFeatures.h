#pragma once
// Which of the scan's instruction sets this processor can run.

#include "ScanPath.h"

// True when the processor and the system (which must save the wide
// registers) both support the path.
bool ProcessorHas(TScanPath path);
