#!/usr/bin/env bash
# The account of each log (--stats, --stats=json) and the list of the lines
# not kept (--rejects), natively or under Wine.
#   stats_test.sh DATA_DIR SCHEMA PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
data=$1
schema=$2
program=$3
runner=${4:-}
check_json=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/account_json_check.py

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

logs=(ac12_binary magellan-ec10 st-teseo-liv4f ublox-zed-f9t-ubx_nmea_l5)
for log in "${logs[@]}"; do cp "$data/$log.log" .; done

# ---- --stats=json: read back, against the schema and the expected outputs --
# Standard output holds the accounts alone: a JSON reader takes it as it is.
cli --stats=json "${logs[@]/%/.log}" >accounts.json 2>report.txt || fail "--stats=json: exit status $?"
text report.txt >report.lf
python3 "$check_json" "$schema" accounts.json >checked.txt || fail "--stats=json: $(head -c 600 checked.txt)"
expected=""
total=0
for log in "${logs[@]}"; do
  kept=$(wc -l <"$data/$log.expected")
  expected+="$log.log $kept"$'\n'
  total=$((total + kept))
done
expected+="None $total"
[ "$(cat checked.txt)" = "$expected" ] || fail "--stats=json: the kept sentences are not those of the outputs: $(cat checked.txt)"
grep -q '^Completed: ac12_binary_T.log ' report.lf || fail "--stats=json: no report of ac12_binary.log: $(head -c 600 report.lf)"
[ "$(head -c 1 accounts.json)" = "{" ] && ! grep -qv '^{' accounts.json ||
  fail "--stats=json: standard output holds more than the accounts: $(head -c 600 accounts.json)"

# A name beyond ASCII is a \u escape; a file that cannot be opened has its
# failure for an account, which the batch leaves out.
cp "$data/ac12_binary.log" "航跡.log"
cli --stats=json "航跡.log" missing.log >report.txt 2>/dev/null
text report.txt >report.lf
grep -q '^{"schema": 2, "file": "\\u822a\\u8de1.log", ' report.lf || fail "--stats=json: a name beyond ASCII: $(cat report.lf)"
grep -Eqx '\{"schema": 2, "file": "missing.log", "error": "Can not open: missing.log \(.+\)"\}' report.lf ||
  fail "--stats=json: a file not opened: $(cat report.lf)"
grep -q '^{"schema": 2, "file": null, "lines": 67, ' report.lf || fail "--stats=json: the batch of one read file: $(cat report.lf)"
python3 "$check_json" "$schema" report.lf >checked.txt || fail "--stats=json with a failure: $(head -c 600 checked.txt)"

# ---- --stats: the human form ----------------------------------------------
cli --stats ac12_binary.log magellan-ec10.log 2>report.txt || fail "--stats: exit status $?"
text report.txt >report.lf
grep -qx 'Account of ac12_binary.log: 67 lines examined, 35 kept (0 as tails), 0 cut, 32 dropped' report.lf &&
  grep -qx '  talker: 29, the first at line 19, offset 838' report.lf &&
  grep -qx '  Kept: GPGSV 15, GPGGA 5, GPGSA 5, GPRMC 5, GPZDA 5' report.lf &&
  grep -qx '  Bytes: 4300 read, 3199 in candidates, 348 not printable in them,' report.lf &&
  grep -qx '    753 outside them' report.lf &&
  grep -A2 -x '  talker: 29, the first at line 19, offset 838' report.lf | tail -n 2 | tr '\n' '|' |
  grep -qx '    the last at line 82, offset 4122|    PASHR 29|' &&
  ! grep -v '^Account of \|\.log\|^File open: \|^Completed: ' report.lf | grep -q '.\{81\}' &&
  grep -qx '  Time: 183531.00 to 183534.00' report.lf &&
  grep -qx '  Longest gap: 1 s after 183531.00' report.lf &&
  grep -qx '  Time before short: the first none, the last 183533.00' report.lf &&
  grep -q '^Account of the batch: ' report.lf &&
  grep -q '^  talker: [0-9]*, the first in ac12_binary.log at line 19, offset 838$' report.lf ||
  fail "--stats: $(head -c 1200 report.lf)"

# ---- AIS lines, and a sentence that lost binary bytes ----------------------
# The AIS lines are counted apart; the repaired sentence is listed as its
# own kind, with the bytes that stood in the file.
printf '!AIVDM,1,1,,A,13aG?N0P00PD;88MD5MTDww@2<0L,0*2D\r\n!AIVDM,1,1,,B,13aG,0*00\r\n$GPGGA,\0\0\205\377*7A\r\n' >ais.nmea
cli --stats=json --rejects ais-rejects.txt ais.nmea >ais.json 2>/dev/null || fail "AIS: exit status $?"
python3 "$check_json" "$schema" ais.json >checked.txt || fail "AIS: $(head -c 600 checked.txt)"
grep -q '"repaired": {"count": 1, "line": 3, "offset": 74}, "encapsulated": {"lines": 2, "addresses": {"AIVDM": 2}}, "time": {"first": null, "last": null, "gap": null, "reasons": {}}}$' <(text ais.json) ||
  fail "AIS: $(cat ais.json)"
[ "$(text ais-rejects.txt | sed -n 2p)" = $'3\t74\trepaired\t$GPGGA,*7A\traw $GPGGA,\\x00\\x00\\x85\\xFF*7A' ] ||
  fail "AIS: the repaired sentence in the list: $(cat ais-rejects.txt)"

# ---- --rejects: where the damage of a log begins ---------------------------
# A clean log with a bit flipped in every 101st byte from the middle of line
# 120 on, as noise on a serial line does: one byte in a sentence at most, so
# that no second flip puts the checksum right again.
cp "$data/st-teseo-liv4f.expected" clean.nmea
damage=$(head -n 119 clean.nmea | wc -c)
damage=$((damage + 20))
python3 -c '
import sys
data = bytearray(open("clean.nmea", "rb").read())
for at in range(int(sys.argv[1]), len(data), 101):
    if data[at] not in b"\r\n$":
        data[at] ^= 0x04
open("damaged.nmea", "wb").write(data)' "$damage"
cli --rejects rejects.txt damaged.nmea 2>/dev/null || fail "--rejects: exit status $?"
text rejects.txt >rejects.lf
[ "$(head -n 1 rejects.lf)" = "# damaged.nmea" ] || fail "--rejects: the list does not begin with the input: $(head -n 2 rejects.lf)"
first=$(sed -n 2p rejects.lf)
line_start=$(head -n 119 clean.nmea | wc -c)
IFS=$'\t' read -r line offset reason candidate checksums <<<"$first"
[ "$line" = 120 ] && [ "$offset" = "$line_start" ] || fail "--rejects: the first reject is not line 120 at $line_start: $first"
[ "$reason" = wrong_checksum ] || fail "--rejects: the first reject's reason: $first"
[ "$candidate" = "$(sed -n 120p damaged.nmea | tr -d '\r')" ] || fail "--rejects: the first reject's bytes: $first"
# One flipped bit: the checksums differ in that bit alone.
[[ $checksums =~ ^written\ ([0-9A-F]{2}),\ computed\ ([0-9A-F]{2})$ ]] &&
  [ $((0x${BASH_REMATCH[1]} ^ 0x${BASH_REMATCH[2]})) = 4 ] || fail "--rejects: the checksums of a flipped bit: $first"
kept=$(grep -c . damaged_T.nmea)
rejected=$(grep -vc '^#' rejects.lf)
[ "$((kept + rejected))" = "$(wc -l <clean.nmea)" ] || fail "--rejects: $kept kept and $rejected rejected of $(wc -l <clean.nmea) lines"
cmp -s <(head -n 119 clean.nmea) <(head -n 119 damaged_T.nmea) || fail "--rejects: the lines before the damage were not kept"

# "-" is standard error, beside the report, without the progress line.
cli --rejects - damaged.nmea >out.txt 2>err.txt || fail "--rejects -: exit status $?"
text err.txt >err.lf
grep -Fqx "$(printf '%s\t' "$line" "$offset" "$reason" "$candidate")$checksums" err.lf ||
  fail "--rejects -: no first reject on standard error: $(head -c 300 err.lf)"
grep -q '^Completed: damaged_T.nmea ' err.lf || fail "--rejects -: the report: $(head -c 300 err.lf)"
[ ! -s out.txt ] || fail "--rejects -: standard output not empty: $(head -c 300 out.txt)"

# The list is never written over an input, also named another way.
cp damaged.nmea keep.nmea
cli --rejects ./damaged.nmea damaged.nmea >report.txt 2>err.txt
status=$?
[ "$status" = 1 ] || fail "--rejects over an input: exit status $status, expected 1"
grep -q 'rejects names an input: ./damaged.nmea' err.txt || fail "--rejects over an input: $(cat err.txt)"
cmp -s keep.nmea damaged.nmea || fail "--rejects over an input changed it"

finish "all account checks passed"
