#!/usr/bin/env bash
# Under Wine: a log-off in the middle of a long run, sent by
# send-session-end.exe to the tool's hidden window as Windows sends it. The
# query is answered yes, the batch stops as by Ctrl+C (exit status 130, "*
# Aborted by user"), and when WM_ENDSESSION returns, after which Windows may
# end the process, the output's temporary is already gone.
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
cd run || exit 1
wine "$program" big.nmea >../report.txt 2>../status.txt &
tool=$!
for _ in $(seq 200); do
  grep -q '^File open: big.nmea' ../report.txt && [ "$(ls | wc -l)" -gt 1 ] && break
  sleep 0.05
done
[ "$(ls | wc -l)" -gt 1 ] || fail "no output was begun: $(ls) $(cat ../report.txt)"
wine "$helper" >../helper.txt
helper_status=$?
wait "$tool"
status=$?
cd .. || exit 1
sent=$(tr -d '\r' <helper.txt)
[ "$helper_status" -eq 0 ] || fail "send-session-end: $sent"
grep -qx 'query answered 1' <<<"$sent" || fail "the query was not answered yes: $sent"
at_end=$(grep -v '^query answered' <<<"$sent")
[ "$at_end" = big.nmea ] || fail "when WM_ENDSESSION returned the folder held: $at_end"
[ "$status" -eq 130 ] || fail "exit status $status, expected 130"
grep -qx '\* Aborted by user' <(tr -d '\r' <report.txt) || fail "report: $(cat report.txt)"
[ "$(ls run)" = big.nmea ] || fail "left in the folder: $(ls run)"
finish "a log-off stopped the batch and waited for it"
