#!/usr/bin/env bash
# Configures the build folder of a preset for a release build. A folder whose
# CMake cache holds no optimisation flags is configured afresh: one here once
# held empty release flags and built the Windows programs unoptimised, and
# neither a release nor a benchmark may come from such a folder.
#   scripts/configure-release.sh PRESET
set -euo pipefail
preset=$1
cd "$(dirname "$0")/.."
cmake --preset "$preset"
cache=build/$preset/CMakeCache.txt
if ! grep -q '^CMAKE_CXX_FLAGS_RELEASE:STRING=.*-O' "$cache"; then
  echo "configure-release: $cache holds no optimisation flags; configuring afresh" >&2
  cmake --fresh --preset "$preset"
fi
