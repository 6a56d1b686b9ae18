#!/usr/bin/env bash
# Under Wine, whose FindFirstFileExW matches 8.3 short names as Windows does
# (track_T.nmea is TRAC~U3Z.NME): the tool's wildcards match long names only,
# and the files come in Explorer's order, digits as numbers.
#   wildcard_test.sh PROGRAM
set -uo pipefail
program=$1
runner=wine

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

for name in track log10 Log1 log2; do printf '$GPGGA,1*4B\r\n' >"$name.nmea"; done
printf '$GPGGA,1*4B\r\n' >track_T.nmea
# The folder's short names would match: the system's own listing shows them.
[ "$(wine cmd /c 'dir /b *.nme' | tr -d '\r' | wc -l)" -eq 5 ] ||
  fail "the system's *.nme does not list the .nmea files here, so this folder shows nothing"

cli '*.nme' 2>report.txt
status=$?
[ "$status" -eq 1 ] || fail "*.nme: exit status $status, expected 1"
[ "$(text report.txt | grep -c '^File open: ')" = 0 ] && text report.txt | grep -Eqx '\* Can not open: \*\.nme( \(.+\))?' ||
  fail "*.nme matched through short names: $(cat report.txt)"
[ -z "$(find . -name '*_T_T*' -o -name '*_T.nmea' ! -name track_T.nmea)" ] || fail "*.nme wrote outputs"

cli 'l*.nmea' 'TRACK?T.NMEA' 2>report.txt || fail "the batch: exit status $?"
expected=$'File open: Log1.nmea\nFile open: log2.nmea\nFile open: log10.nmea\nFile open: track_T.nmea'
[ "$(text report.txt | grep '^File open: ')" = "$expected" ] || fail "not in Explorer's order: $(cat report.txt)"
finish "wildcards: long names only, in Explorer's order"
