#!/usr/bin/env bash
# Ctrl+C (SIGINT) stops the console tool where no sentence comes: deep in a
# sparse file of zeros, and at a FIFO that no writer has opened. Each run
# must end with exit status 130 and no output; one that ignores the signal is
# killed after its time limit and fails.
#   interrupt_test.sh PROGRAM
set -uo pipefail
program=$1

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# interrupt NAME: starts the tool on NAME, sends SIGINT once it has opened
# the input, and checks how it ended.
interrupt() {
  : >report.txt  # the earlier run's would end the wait at once
  timeout 20 "$program" "$1" 2>report.txt &
  local tool=$!
  wait_for 5 'grep -q "^File open: " report.txt'
  sleep 0.2
  kill -INT "$tool" 2>/dev/null
  wait "$tool"
  local status=$?
  [ "$status" -eq 130 ] || fail "$1: exit status $status, expected 130 (124: it ignored the signal)"
  grep -qx "File open: $1" report.txt || fail "$1: no \"File open:\" line"
  [ -z "$(find . -name "${1%.nmea}_T*")" ] || fail "$1: an output or its temporary is left"
}

truncate -s 16G sparse.nmea
interrupt sparse.nmea

mkfifo fifo.nmea
interrupt fifo.nmea

# A shell loop stops at Ctrl+C as it stops for cat: the tool dies by the
# signal once its clean-up is done, and the shell, seeing that, ends too. The
# loop runs in a process group of its own, as a terminal's foreground job,
# with SIGINT at its default (a background job's shell would ignore it), and
# the signal goes to the whole group.
mkfifo loop1.nmea
exec 3<>loop1.nmea
printf '$GPGGA,1*4B\r\n' >&3
# shellcheck disable=SC2016 # expanded by the loop's shell
perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' setsid bash -c \
  'for f in loop1.nmea loop2.nmea; do "$0" "$f" 2>>loop-report.txt; echo "after $f: $?" >>loop-log.txt; done' \
  "$program" &
loop=$!
wait_for 5 'grep -qs "^File open: loop1.nmea" loop-report.txt'
kill -INT -- -"$loop"
wait "$loop"
status=$?
exec 3>&-
[ "$status" -eq 130 ] || fail "the loop: exit status $status, expected 130"
[ ! -e loop-log.txt ] || fail "the loop went on after Ctrl+C: $(cat loop-log.txt)"
grep -qx '\* Aborted by user' loop-report.txt || fail "the loop: the tool's report $(cat loop-report.txt)"

finish "all interrupt checks passed"
