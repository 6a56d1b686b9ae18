#!/usr/bin/env bash
# Packs the two built programs into the portable zip and the installer, with
# a checksum file for both. The version comes from the build's Version.h.
# README.txt is made from README.md (readme-text.sh). With VANTREL_SIGN_PFX
# and VANTREL_SIGN_PASSWORD set (sign.sh), the programs, the NSIS plug-ins
# that the installer and the uninstaller unpack, the uninstaller and the
# installer are signed; without them the release is unsigned and says so.
# VANTREL_PATH_EXE, the installer's helper for the system PATH, goes into the
# installer only.
#   packaging/package.sh VERSION_H VANTREL_EXE VANTREL_CLI_EXE VANTREL_PATH_EXE OUT_DIR
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 VERSION_H VANTREL_EXE VANTREL_CLI_EXE VANTREL_PATH_EXE OUT_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
for tool in zip makensis sha256sum; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/install-deps.sh nsis zip)" >&2; exit 1; }
done

defined() { sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$2"; }
version_text=$(defined VANTREL_VERSION_TEXT "$1")
file_version=$(defined VANTREL_FILE_VERSION_TEXT "$1")
[ -n "$version_text" ] && [ -n "$file_version" ] || { echo "package: no version in $1" >&2; exit 1; }

signing=0
if [ -n "${VANTREL_SIGN_PFX:-}${VANTREL_SIGN_PASSWORD+set}" ]; then
  # Half a signing set-up is a mistake, not a wish for an unsigned release.
  [ -n "${VANTREL_SIGN_PFX:-}" ] && [ -n "${VANTREL_SIGN_PASSWORD+set}" ] ||
    { echo "package: set both VANTREL_SIGN_PFX and VANTREL_SIGN_PASSWORD, or neither" >&2; exit 1; }
  signing=1
fi

mkdir -p "$5"
out=$(cd "$5" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$2" "$stage/Vantrel.exe"
cp "$3" "$stage/vantrel-cli.exe"
cp "$4" "$stage/vantrel-path.exe"
"$here/readme-text.sh" "$root/README.md" "$version_text" >"$stage/README.txt"
sed "s/@VERSION_TEXT@/$version_text/g" "$here/THIRD-PARTY-NOTICES.txt" >"$stage/THIRD-PARTY-NOTICES.txt"
cp "$root/LICENSE" "$stage/LICENSE.txt"

nsis_signing=()
if [ "$signing" -eq 1 ]; then
  "$here/sign.sh" "$stage/Vantrel.exe"
  "$here/sign.sh" "$stage/vantrel-cli.exe"
  "$here/sign.sh" "$stage/vantrel-path.exe"
  # Copies of every plug-in of the installer's target, signed, in place of
  # NSIS's own: Windows may refuse to load an unsigned one (Smart App Control).
  nsis_plugins=$(makensis -HDRINFO | tr ' ,' '\n\n' | sed -n 's/^NSISDIR=//p')/Plugins/amd64-unicode
  mkdir "$stage/plugins"
  cp "$nsis_plugins"/*.dll "$stage/plugins/"
  for plugin in "$stage"/plugins/*.dll; do
    "$here/sign.sh" "$plugin"
  done
  nsis_signing=(-DSIGN_COMMAND="$here/sign.sh" -DPLUGIN_DIR="$stage/plugins")
fi

zip_name=Vantrel-$version_text-win64.zip
setup_name=Vantrel-$version_text-setup.exe
rm -f "$out/$zip_name" "$out/$setup_name" "$out/SHA256SUMS"
(cd "$stage" && zip -q -X "$out/$zip_name" Vantrel.exe vantrel-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
makensis -V2 -DSTAGE_DIR="$stage" -DOUT_FILE="$out/$setup_name" -DVERSION_TEXT="$version_text" \
  -DFILE_VERSION="$file_version" "${nsis_signing[@]}" "$here/Vantrel.nsi"
(cd "$out" && sha256sum "$zip_name" "$setup_name" >SHA256SUMS)
echo "package: $out/$zip_name, $out/$setup_name, $out/SHA256SUMS"
[ "$signing" -eq 1 ] || echo "package: the release is unsigned (set VANTREL_SIGN_PFX and VANTREL_SIGN_PASSWORD to sign it; see README.md)"
