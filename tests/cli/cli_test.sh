#!/usr/bin/env bash
# Runs the console tool on the real logs of tests/data and checks its
# outputs, report lines and exit status, natively or under Wine.
#   cli_test.sh DATA_DIR PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
data=$1
program=$2
runner=${3:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cli() { $runner "$program" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

logs=(ac12_binary magellan-ec10 st-teseo-liv4f ublox-zed-f9t-ubx_nmea_l5)
for log in "${logs[@]}"; do cp "$data/$log.log" .; done

# A batch of real logs: every output byte-identical to the expected cleaning.
cli "${logs[@]/%/.log}" >report.txt 2>status.txt
status=$?
[ "$status" -eq 0 ] || fail "batch exit status $status, expected 0"
for log in "${logs[@]}"; do
  cmp -s "${log}_T.log" "$data/$log.expected" || fail "$log: output differs from $log.expected"
done
lines=$(wc -l <"$data/magellan-ec10.expected")
tr -d "\r" <report.txt | grep -qx "Completed: magellan-ec10_T.log   $lines lines" || fail "no Completed line for magellan-ec10"
[ "$(tr -d '\r' <status.txt)" = " Made: 4 files" ] || fail "final status: $(cat status.txt)"

# The report shows a text ending in CR LF as its line and an empty line.
printf 'no sentence\n' >empty.nmea
cli empty.nmea missing.nmea >report.txt 2>status.txt
status=$?
[ "$status" -eq 1 ] || fail "failing batch exit status $status, expected 1"
expected=$'File open: empty.nmea\n* There is no effective data.\n\n* Can not open: missing.nmea'
[ "$(tr -d '\r' <report.txt)" = "$expected" ] || fail "report of a failing batch: $(cat report.txt)"
[ ! -e empty_T.nmea ] || fail "an output was written for an input without sentences"

# --postfix names the outputs; an empty one never overwrites the input.
cli --postfix .clean ac12_binary.log >/dev/null 2>&1 || fail "--postfix run failed"
cmp -s ac12_binary.clean.log "$data/ac12_binary.expected" || fail "--postfix output"
cli --postfix "" ac12_binary.log >report.txt 2>/dev/null
[ $? -eq 1 ] || fail "empty postfix should fail"
grep -q "^\* File write error: ac12_binary.log" report.txt || fail "empty postfix: no write error line"
cmp -s ac12_binary.log "$data/ac12_binary.log" || fail "empty postfix changed the input"

# Names beyond ASCII (Japanese, accented, an emoji) pass unchanged.
for name in "航跡" "résumé déjà" "track 🛰"; do
  cp "$data/ac12_binary.log" "$name.log"
  cli "$name.log" >report.txt 2>/dev/null || fail "$name: exit status $?"
  cmp -s "${name}_T.log" "$data/ac12_binary.expected" || fail "$name: output"
  tr -d '\r' <report.txt | grep -qx "File open: $name.log" || fail "$name: report line"
done

# Usage errors.
for arguments in "" "--postfix" "--bogus a.log"; do
  # shellcheck disable=SC2086
  cli $arguments >/dev/null 2>usage.txt
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments': exit status $status, expected 2"
  grep -q "^Usage: vantrel-cli" usage.txt || fail "'$arguments': no usage text"
done
# A postfix that would lead an output out of its input's folder, or that no
# file name may hold, is a usage error that names the character.
for postfix in '\..\..\x' '/x' '_T:stream' '_*' $'_\t'; do
  cli --postfix "$postfix" ac12_binary.log >/dev/null 2>usage.txt
  status=$?
  [ "$status" -eq 2 ] || fail "--postfix '$postfix': exit status $status, expected 2"
  character=${postfix//[_Tx.stream]/}
  character=${character:0:1}
  if [ "$character" = $'\t' ]; then named='the character of code 9'; else named="\"$character\""; fi
  grep -qF -- "--postfix cannot hold $named" usage.txt || fail "--postfix '$postfix': $(head -1 usage.txt)"
done
cli --help >usage.txt 2>/dev/null || fail "--help failed"
grep -q "^Usage: vantrel-cli" usage.txt || fail "--help prints no usage"

# Ctrl+C while a file is read: no output, exit status 130. A FIFO holds the
# tool inside the file until the interrupt has arrived.
if [ -z "$runner" ]; then
  mkfifo slow.nmea
  {
    printf '$GPGGA,1*4B\r\n'
    sleep 1
    printf '$GPGGA,1*4B\r\n$GPGGA,1*4B\r\n'
  } >slow.nmea &
  writer=$!
  "$program" slow.nmea >/dev/null 2>&1 &
  tool=$!
  sleep 0.5
  kill -INT "$tool"
  wait "$tool"
  status=$?
  wait "$writer"
  [ "$status" -eq 130 ] || fail "interrupted run: exit status $status, expected 130"
  [ ! -e slow_T.nmea ] || fail "an interrupted run wrote an output"
fi

[ "$failures" -eq 0 ] && echo "all console checks passed"
exit $((failures > 0))
