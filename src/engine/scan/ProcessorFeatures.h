#pragma once
// Which of the wide instruction sets this processor can run. Each is true
// only when the system also saves the wide registers.

bool ProcessorHasAvx2();
bool ProcessorHasAvx512Bytes();  // AVX-512F with AVX-512BW, and AVX2
