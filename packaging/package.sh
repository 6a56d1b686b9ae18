#!/usr/bin/env bash
# Packs the two built programs into the portable zip and the installer, with
# a checksum file for both.
#   packaging/package.sh VANTREL_EXE VANTREL_CLI_EXE OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 VANTREL_EXE VANTREL_CLI_EXE OUT_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
for tool in zip makensis sha256sum; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/install-deps.sh nsis zip)" >&2; exit 1; }
done

mkdir -p "$3"
out=$(cd "$3" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$1" "$stage/Vantrel.exe"
cp "$2" "$stage/vantrel-cli.exe"
cp "$here/README.txt" "$here/THIRD-PARTY-NOTICES.txt" "$stage/"
cp "$root/LICENSE" "$stage/LICENSE.txt"

zip_name=Vantrel-2.04-win64.zip
setup_name=Vantrel-2.04-setup.exe
rm -f "$out/$zip_name" "$out/$setup_name" "$out/SHA256SUMS"
(cd "$stage" && zip -q -X "$out/$zip_name" Vantrel.exe vantrel-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
makensis -V2 -DBIN_DIR="$stage" -DOUT_FILE="$out/$setup_name" "$here/Vantrel.nsi"
(cd "$out" && sha256sum "$zip_name" "$setup_name" >SHA256SUMS)
echo "package: $out/$zip_name, $out/$setup_name, $out/SHA256SUMS"
