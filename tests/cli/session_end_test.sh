#!/usr/bin/env bash
# Under Wine: a log-off in the middle of a long run, sent by
# send-session-end.exe to the tool's hidden window as Windows sends it. The
# query is answered yes and stops nothing; WM_ENDSESSION stops the batch as
# Ctrl+C does (exit status 130, "* Aborted by user"), and when it returns,
# after which Windows may end the process, the output's temporary is already
# gone and the earlier output is as it was. A forced end, with no query before it, must stop the batch and wait
# for it all by itself. A log-off that is cancelled leaves the run going: its
# output is whole.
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
printf 'an earlier output\r\n' >run/big_T.nmea
cp run/big_T.nmea earlier-output

# end_session LEGEND [--forced]
end_session() {
  local legend=$1
  shift
  (
    cd run || exit 1
    wine "$program" big.nmea 2>../report.txt &
    tool=$!
    wait_for 10 'grep -q "^File open: big.nmea" ../report.txt && [ "$(ls | wc -l)" -gt 2 ]'
    [ "$(ls | wc -l)" -gt 2 ] || echo "no output was begun: $(ls) $(cat ../report.txt)" >../begun.txt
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
  [ "$at_end" = "$(printf 'big.nmea\nbig_T.nmea')" ] || fail "$legend: when WM_ENDSESSION returned the folder held: $at_end"
  [ "$status" -eq 130 ] || fail "$legend: exit status $status, expected 130"
  tr -d '\r' <report.txt | grep -qx '\* Aborted by user' || fail "$legend: report: $(cat report.txt)"
  [ "$(ls run | tr '\n' ' ')" = "big.nmea big_T.nmea " ] || fail "$legend: left in the folder: $(ls run)"
  cmp -s run/big_T.nmea earlier-output || fail "$legend: the earlier output changed"
}

end_session "log-off"
end_session "forced end" --forced

# Two sentences with 4 GiB of zeros between them: long enough for the
# cancelled log-off to come in the middle.
mkdir cancelled
printf '$GPGGA,1*4B\r\n' >cancelled/gap.nmea
truncate -s 4G cancelled/gap.nmea
printf '$GPGGA,2*48\r\n' >>cancelled/gap.nmea
(
  cd cancelled || exit 1
  wine "$program" gap.nmea 2>../report.txt >/dev/null &
  tool=$!
  wait_for 10 'grep -q "^File open: gap.nmea" ../report.txt && [ "$(ls | wc -l)" -gt 1 ]'
  wine "$helper" --cancelled >../helper.txt
  wait "$tool"
)
status=$?
grep -qx 'query answered 1' < <(tr -d '\r' <helper.txt) || fail "cancelled: the query was not answered yes: $(cat helper.txt)"
[ "$status" -eq 0 ] || fail "cancelled: exit status $status, expected 0: $(cat report.txt)"
[ "$(cat cancelled/gap_T.nmea 2>/dev/null)" = "$(printf '$GPGGA,1*4B\r\n$GPGGA,2*48\r\n')" ] ||
  fail "cancelled: the output is not whole: $(ls cancelled)"
finish "a session's end stopped the batch and waited for it; a cancelled one stopped nothing"
