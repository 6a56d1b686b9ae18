#pragma once
// The block scan built for each instruction set (ScanBlock.h); each may run
// only where ProcessorHas(its path) holds.

#include <string>

#include "SentenceScanner.h"

bool ScanBlockSse2(std::string& candidate, TSentenceSink& sink);
bool ScanBlockAvx2(std::string& candidate, TSentenceSink& sink);
bool ScanBlockAvx512(std::string& candidate, TSentenceSink& sink);
