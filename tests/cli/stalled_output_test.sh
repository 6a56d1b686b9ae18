#!/usr/bin/env bash
# Standard output whose reader reads nothing: Ctrl+C (SIGINT) still ends the
# filter at once, with exit status 130, "* Aborted by user" and the sentences
# written so far left in the pipe. A reader that closes the pipe ends it as it
# ends cat, by SIGPIPE. A run that hangs is killed after its time limit and
# fails.
#   stalled_output_test.sh PROGRAM
set -uo pipefail
program=$1

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Some MiB of sentences: far more than a pipe and the writer's chunk hold.
sentence='$GPGGA,1*4B'
for _ in $(seq 16); do printf '%s\r\n' "$sentence"; done >block.nmea
for _ in $(seq 12); do cat block.nmea block.nmea block.nmea block.nmea; done >part.nmea
for _ in $(seq 64); do cat part.nmea; done >input.nmea

# The test holds the FIFO open for reading and reads nothing until the end.
mkfifo stalled
exec 5<>stalled
timeout 20 "$program" - <input.nmea >stalled 2>err.txt &
tool=$!
# The bytes waiting in the pipe (FIONREAD).
held() { perl -e 'ioctl(STDIN, 0x541B, $n = pack("i", 0)) or die; print unpack("i", $n)' <&5 2>/dev/null || echo 0; }
# The pipe fills: wait until the filter has written what it can.
previous=-1
for _ in $(seq 100); do
  held=$(held)
  [ "$held" -gt 0 ] && [ "$held" = "$previous" ] && break
  previous=$held
  sleep 0.05
done
[ "${held:-0}" -gt 0 ] || fail "stalled output: nothing reached the pipe"
kill -INT "$tool"
wait_for 3 '! kill -0 "$tool" 2>/dev/null' || fail "stalled output: still running 3 s after Ctrl+C"
wait "$tool"
status=$?
[ "$status" -eq 130 ] || fail "stalled output: exit status $status, expected 130 (124: it hung)"
grep -qx '\* Aborted by user' err.txt || fail "stalled output: report $(cat err.txt)"
# What is in the pipe is the input's sentences in order.
head -c "$(held)" <&5 >written.out
exec 5<&-
[ -s written.out ] || fail "stalled output: the sentences written are gone"
cmp -s written.out <(head -c "$(stat -c %s written.out)" input.nmea) || fail "stalled output: not the input's sentences"

# A reader that closes the pipe: SIGPIPE, exit status 141, as for cat.
"$program" - <input.nmea 2>/dev/null | head -c 100 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || fail "closed reader: exit status $status, expected 141 (SIGPIPE)"

finish "all stalled-output checks passed"
