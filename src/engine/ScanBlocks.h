#pragma once
// The block scan built for each instruction set (ScanBlock.h); each may run
// only where ProcessorHas(its path) holds.

#include <string>

bool ScanBlockSse2(std::string& candidate);
bool ScanBlockAvx2(std::string& candidate);
bool ScanBlockAvx512(std::string& candidate);
