/*
 * Names the scan paths, tells which ones this processor supports, and picks the one the scan
 * takes, with the environment's choice tested before the widest supported path.
 */
#include "ScanPath.h"

#include <cstdlib>

#include "ProcessorFeatures.h"

namespace {

// Tried from widest down; Sse2 always passes ProcessorHas, so this always returns a path.
TScanPath WidestPath() {
  if (ProcessorHas(TScanPath::Avx512)) return TScanPath::Avx512;
  if (ProcessorHas(TScanPath::Avx2)) return TScanPath::Avx2;
  return TScanPath::Sse2;
}

}  // namespace

bool ProcessorHas(TScanPath path) {
  switch (path) {
  case TScanPath::Sse2:
    return true;  // part of every x86-64
  case TScanPath::Avx2:
    return ProcessorHasAvx2();
  case TScanPath::Avx512:
    return ProcessorHasAvx512Bytes();
  }
  // Reached only by a value outside the three enumerators.
  return false;
}

std::string_view ScanPathName(TScanPath path) {
  switch (path) {
  case TScanPath::Sse2:
    return "sse2";
  case TScanPath::Avx2:
    return "avx2";
  case TScanPath::Avx512:
    return "avx512";
  }
  return "";
}

std::optional<TScanPath> ScanPathNamed(std::string_view name) {
  for (const TScanPath path : ScanPaths)
    if (ScanPathName(path) == name) return path;
  return std::nullopt;
}

TScanPath ChosenScanPath() {
  const char* const asked = std::getenv("VANTREL_SCAN");
  const auto path = asked != nullptr ? ScanPathNamed(asked) : std::nullopt;
  // An unset variable, an unknown name or an unsupported path all fall back silently; "AVX2"
  // fails, as names match exactly.
  return path && ProcessorHas(*path) ? *path : WidestPath();
}
