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
  timeout 20 "$program" "$1" >report.txt 2>/dev/null &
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

finish "all interrupt checks passed"
