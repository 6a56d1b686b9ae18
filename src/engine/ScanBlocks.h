#pragma once
// The block scan built for each instruction set (ScanBlock.h); each may run
// only where ProcessorHas(its path) holds. With an account, the scan's
// accounting form keeps it.

#include <string>

#include "ScanAccount.h"
#include "SentenceScanner.h"

bool ScanBlockSse2(std::string& candidate, TSentenceSink& sink, TScanAccount* account);
bool ScanBlockAvx2(std::string& candidate, TSentenceSink& sink, TScanAccount* account);
bool ScanBlockAvx512(std::string& candidate, TSentenceSink& sink, TScanAccount* account);
