#!/usr/bin/env bash
# A live pipe as standard input: each sentence comes out while the pipe is
# still open and silent, and its end ends the run, natively or under Wine
# (there standard input is a Unix pipe that cannot be peeked, read on a
# worker).
#   live_pipe_test.sh PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
program=$1
runner=${2:-}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

mkfifo feed
exec 4<>feed  # the writer, held open by the test
timeout 60 $runner "$program" - <feed >live.out 2>err.txt 4>&- &
tool=$!
output_lines() { tr -cd '\n' <live.out | wc -c; }
# until LINES: waits up to 20 s for that many lines of output, less when the
# tool has ended.
until_lines() {
  wait_for 20 "[ \"\$(output_lines)\" -ge $1 ] || ! kill -0 \"\$tool\" 2>/dev/null" &&
    [ "$(output_lines)" -ge "$1" ]
}
printf 'noise\r\n$GPGGA,1*4B\r\n' >&4
until_lines 1 || fail "the first sentence did not come out while the pipe was open"
printf '$GPGGA,2*48\r\n' >&4
until_lines 2 || fail "the second sentence did not come out while the pipe was open"
exec 4>&-
wait "$tool"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0 (124: the end of the pipe did not end the run)"
[ "$(cat live.out)" = $'$GPGGA,1*4B\r\n$GPGGA,2*48\r' ] || fail "output $(od -c live.out | head -3)"

finish "all live-pipe checks passed"
