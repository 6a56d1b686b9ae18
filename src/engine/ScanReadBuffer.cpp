// The block scan's entry: the path chosen once, at the first scan, then kept.
#include <cstdlib>

#include "ScanBlocks.h"
#include "ScanPath.h"
#include "SentenceScanner.h"

namespace {

// Asks for the widest first, so a processor with both AVX-512 and AVX2 gets Avx512; Sse2 is
// returned without asking ProcessorHas.
TScanPath WidestPath() {
  if (ProcessorHas(TScanPath::Avx512)) return TScanPath::Avx512;
  if (ProcessorHas(TScanPath::Avx2)) return TScanPath::Avx2;
  return TScanPath::Sse2;
}

// VANTREL_SCAN's path when the processor has it, else the widest.
TScanPath FirstPath() {
  const char* const asked = std::getenv("VANTREL_SCAN");
  const auto path = asked != nullptr ? ScanPathNamed(asked) : std::nullopt;
  // A name ScanPathNamed does not know, or a path the processor lacks, falls back to the widest
  // without notice.
  return path && ProcessorHas(*path) ? *path : WidestPath();
}

TScanPath& PathInUse() {
  // Set on the first call only, so the environment is read once; SelectScanPath overwrites it
  // later through this reference.
  static TScanPath path = FirstPath();
  return path;
}

}  // namespace

std::string_view ScanPathName(TScanPath path) {
  switch (path) {
    case TScanPath::Sse2: return "sse2";
    case TScanPath::Avx2: return "avx2";
    case TScanPath::Avx512: return "avx512";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

std::optional<TScanPath> ScanPathNamed(std::string_view name) {
  for (const TScanPath path : ScanPaths)
    if (ScanPathName(path) == name) return path;
  return std::nullopt;
}

TScanPath ScanPathInUse() { return PathInUse(); }

bool SelectScanPath(TScanPath path) {
  // A path the processor lacks is refused, and the path in use stays.
  if (!ProcessorHas(path)) return false;
  PathInUse() = path;
  return true;
}

bool ScanReadBuffer(std::string& candidate, TSentenceSink& sink, TScanAccount* account) {
  switch (PathInUse()) {
    case TScanPath::Avx512: return ScanBlockAvx512(candidate, sink, account);
    case TScanPath::Avx2: return ScanBlockAvx2(candidate, sink, account);
    // Falls out of the switch, so any other value also takes the SSE2 scan.
    case TScanPath::Sse2: break;
  }
  return ScanBlockSse2(candidate, sink, account);
}
