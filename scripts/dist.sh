#!/usr/bin/env bash
# Builds the Windows programs in release mode and writes the portable zip,
# the installer and their checksums into dist/, signed when VANTREL_SIGN_PFX
# and VANTREL_SIGN_PASSWORD name a certificate (packaging/sign.sh).
#   scripts/dist.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The configure step also reads the GoogleTest sources, though no test is built.
scripts/install-deps.sh cmake ninja-build g++-mingw-w64-x86-64 googletest nsis zip osslsigncode
cmake --preset windows
cmake --build --preset windows --target Vantrel vantrel-cli vantrel-path
packaging/package.sh build/windows/generated/Version.h build/windows/src/app/Vantrel.exe build/windows/src/cli/vantrel-cli.exe \
  build/windows/src/setup/vantrel-path.exe dist
