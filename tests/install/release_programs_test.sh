#!/usr/bin/env bash
# The two programs as a release ships them: in a Release build without symbols
# or debug sections, each with its own manifest (asInvoker, the supported
# Windows versions) and a version resource with the project's version;
# vantrel-cli.exe's manifest asks for no UTF-8 code page, so that its output
# follows the system's ANSI code page.
#   release_programs_test.sh CONFIG VERSION_H VANTREL_EXE VANTREL_CLI_EXE
set -uo pipefail
config=$1
file_version=$(sed -n 's/^#define VANTREL_FILE_VERSION_TEXT "\(.*\)"$/\1/p' "$2")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump is missing (Debian package binutils-mingw-w64-x86-64)"; exit 1; }

check_program() {
  local exe=$1 name
  name=$(basename "$exe")
  if [ "$config" = Release ]; then
    "$objdump" -h "$exe" | grep -q ' \.debug_' && fail "$name keeps debug sections"
    "$objdump" -t "$exe" | grep -q '^no symbols' || fail "$name keeps its symbol table"
  fi
  grep -aq 'requestedExecutionLevel level="asInvoker"' "$exe" || fail "$name: no asInvoker in its manifest"
  # Windows 10 and 11.
  grep -aq 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$exe" || fail "$name: its manifest names no supported Windows"
  grep -aq "assemblyIdentity type=\"win32\" name=\"[^\"]*\" version=\"$file_version\"" "$exe" || fail "$name: manifest version is not $file_version"
  local texts
  texts=$(strings -el "$exe")
  grep -qx "$file_version" <<<"$texts" || fail "$name: no file version $file_version in its version resource"
  grep -qx "$name" <<<"$texts" || fail "$name: its version resource names another file"
}
check_program "$3"
check_program "$4"
grep -aq '<activeCodePage' "$4" && fail "vantrel-cli.exe's manifest asks for a code page"

[ "$failures" -eq 0 ] && echo "release programs: all checks passed"
exit $((failures > 0))
