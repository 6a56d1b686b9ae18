#!/usr/bin/env bash
# Kills the console tool with SIGKILL in the middle of a large input and
# lists the folder: it holds the input and the earlier output as they were,
# and nothing else.
#   killed_test.sh PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
program=$1
runner=${2:-}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# Outside the folder, which is listed.
marker=$(mktemp -u)
trap 'rm -rf "$work" "$marker"' EXIT

listing() {
  for name in * .*; do
    [ "$name" = . ] || [ "$name" = .. ] && continue
    if [ -p "$name" ]; then echo "$name fifo"; else echo "$name $(cksum <"$name")"; fi
  done
}

# A FIFO holds the tool inside the file: 16 MiB of sentences, then nothing
# more until the tool is killed.
mkfifo big.nmea
printf 'an earlier output\r\n' >big_T.nmea
before=$(listing)
{
  yes '$GPGGA,1*4B' | head -c 16777216
  touch "$marker"
  exec sleep 60
} >big.nmea &
writer=$!
$runner "$program" big.nmea >/dev/null 2>&1 &
tool=$!
if ! wait_for 60 '[ -e "$marker" ]'; then
  fail "the tool did not read the input"
  kill -KILL "$tool" "$writer"
  finish ""
fi
kill -KILL "$tool"
wait "$tool" 2>/dev/null
kill "$writer"
wait "$writer" 2>/dev/null
# The wineserver closes a killed program's handles at once.
after=$(listing)
[ "$after" = "$before" ] || fail "$(printf 'the killed run changed the folder\nbefore:\n%s\nafter:\n%s' "$before" "$after")"
finish "a killed run left the folder as it was"
