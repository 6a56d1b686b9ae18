#!/usr/bin/env bash
# Under Wine: the tool in a current folder of 245 characters, with relative
# names into a folder nested past 260 (an input, its output and temporary,
# and the rejects file), and the input refused as its own output under
# another name there. Windows refuses such paths without the \\?\ form,
# which Wine does not need; this shows that nothing is cut short on the way.
#   long_path_test.sh PROGRAM
set -uo pipefail
program=$1

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Wine names the folder Z: and the Unix path with backslashes.
windows_length() { echo $((${#1} + 2)); }
deep=$work
while [ "$(windows_length "$deep")" -lt 245 ]; do
  left=$((245 - $(windows_length "$deep") - 1))
  [ "$left" -gt 100 ] && left=100
  [ $((245 - $(windows_length "$deep") - left - 1)) -eq 1 ] && left=$((left - 1))
  deep=$deep/$(printf 'd%.0s' $(seq "$left"))
done
sub=$(printf 'f%.0s' $(seq 30))
mkdir -p "$deep/$sub"
cd "$deep" || exit 1
[ "$(windows_length "$PWD")" -eq 245 ] || fail "the current folder has $(windows_length "$PWD") characters"

printf '$GPGGA,1*4B\r\n$GPGGA,1*4C\r\n' >"$sub/track.nmea"
printf 'an earlier output\r\n' >"$sub/track_T.nmea"
wine "$program" --rejects "$sub/rejects.txt" "$sub/track.nmea" >report.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat report.txt)"
[ "$(cat "$sub/track_T.nmea")" = "$(printf '$GPGGA,1*4B\r\n')" ] || fail "the output: $(cat "$sub/track_T.nmea")"
[ "$(tr -d '\r' <"$sub/rejects.txt")" = "$(printf '# %s\n2\t13\twrong_checksum\t$GPGGA,1*4C\twritten 4C, computed 4B' "$sub/track.nmea")" ] ||
  fail "the rejects file: $(cat "$sub/rejects.txt")"
[ "$(ls "$sub" | sort | tr '\n' ' ')" = "rejects.txt track.nmea track_T.nmea " ] || fail "left in the folder: $(ls "$sub")"

rm "$sub/track_T.nmea"
ln "$sub/track.nmea" "$sub/track_T.nmea"
wine "$program" "$sub/track.nmea" >report.txt 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the input under another name: exit status $status: $(cat report.txt)"
[ "$(cat "$sub/track.nmea")" = "$(printf '$GPGGA,1*4B\r\n$GPGGA,1*4C\r\n')" ] || fail "the input was written"
finish "a folder nested past 260 characters, named relatively"
