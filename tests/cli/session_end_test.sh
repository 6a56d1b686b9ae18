#!/usr/bin/env bash
# Under Wine: a log-off in the middle of a long run, sent by
# send-session-end.exe to the tool's hidden window as Windows sends it. The
# query is answered yes, the batch stops as by Ctrl+C (exit status 130, "*
# Aborted by user"), and when WM_ENDSESSION returns, after which Windows may
# end the process, the output's temporary is already gone. A forced end, with
# no query before it, must stop the batch and wait for it all by itself.
#   session_end_test.sh PROGRAM HELPER
set -uo pipefail
program=$1
helper=$2

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# One sentence, which opens the output, then 16 GiB of zeros (sparse) to read.
mkdir run
printf '$GPGGA,1*4B\r\n' >run/big.nmea
truncate -s 16G run/big.nmea

# end_session LEGEND [--forced]
end_session() {
  local legend=$1
  shift
  (
    cd run || exit 1
    wine "$program" big.nmea 2>../report.txt &
    tool=$!
    wait_for 10 'grep -q "^File open: big.nmea" ../report.txt && [ "$(ls | wc -l)" -gt 1 ]'
    [ "$(ls | wc -l)" -gt 1 ] || echo "no output was begun: $(ls) $(cat ../report.txt)" >../begun.txt
    wine "$helper" "$@" >../helper.txt
    echo "$?" >../helper-status.txt
    wait "$tool"
  )
  local status=$?
  [ ! -e begun.txt ] || fail "$legend: $(cat begun.txt)"
  rm -f begun.txt
  local sent
  sent=$(tr -d '\r' <helper.txt)
  [ "$(cat helper-status.txt)" -eq 0 ] || fail "$legend: send-session-end: $sent"
  if [ $# -eq 0 ]; then
    grep -qx 'query answered 1' <<<"$sent" || fail "$legend: the query was not answered yes: $sent"
  fi
  local at_end
  at_end=$(grep -v '^query answered' <<<"$sent")
  [ "$at_end" = big.nmea ] || fail "$legend: when WM_ENDSESSION returned the folder held: $at_end"
  [ "$status" -eq 130 ] || fail "$legend: exit status $status, expected 130"
  tr -d '\r' <report.txt | grep -qx '\* Aborted by user' || fail "$legend: report: $(cat report.txt)"
  [ "$(ls run)" = big.nmea ] || fail "$legend: left in the folder: $(ls run)"
}

end_session "log-off"
end_session "forced end" --forced
finish "a session's end stopped the batch and waited for it"
