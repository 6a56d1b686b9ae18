#!/usr/bin/env bash
# A batch that reads standard input never writes into standard input's file:
# neither through standard output ("-" < f >> f) nor as the output file of
# another input (beside it, with -o or with --postfix). Each is refused with
# its report line before anything is written, natively or under Wine.
#   same_file_test.sh DATA_DIR PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
data=$1
program=$2
runner=${3:-}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

cp "$data/ac12_binary.log" log.nmea
cp log.nmea kept.nmea

# refused LEGEND OUTPUT_NAME STDIN STDOUT -- ARGUMENTS...: the run exits 1,
# reports the refusal (OUTPUT_NAME an extended regular expression), and
# leaves standard input's file as it was. A run that writes into its input
# would not end: it is stopped after its time limit.
refused() {
  local legend=$1 name=$2 input=$3 output=$4
  shift 5
  timeout 20 $runner "$program" "$@" <"$input" >>"$output" 2>err.txt
  local status=$?
  [ "$status" -eq 1 ] || fail "$legend: exit status $status, expected 1"
  text err.txt | grep -qxE "\\* Output is standard input's file: $name" || fail "$legend: report $(head -c 300 err.txt)"
  cmp -s "$input" kept.nmea || fail "$legend: standard input's file changed"
}

cp kept.nmea same.nmea
refused "'-' < f >> f" "standard output" same.nmea same.nmea -- -

# Wine gives the handles of standard input and output no volume serial
# number (0), where a file opened by its name has one: only Windows and the
# native tool can show these.
[ -n "$runner" ] && finish "all same-file checks passed (through standard output only)"

mkdir out
cp kept.nmea log_T.nmea
cp kept.nmea out/log_T.nmea
cp kept.nmea log.x.nmea
refused "beside its input" 'log_T\.nmea' log_T.nmea out.txt -- log.nmea -
refused "with -o" 'out[/\\]log_T\.nmea' out/log_T.nmea out.txt -- -o out log.nmea -
refused "with --postfix" 'log\.x\.nmea' log.x.nmea out.txt -- --postfix .x - log.nmea

# A device is no file: /dev/null as standard input and output is no refusal.
cli - </dev/null >/dev/null 2>err.txt
text err.txt | grep -qx '\* There is no effective data\.' || fail "/dev/null: report $(head -c 300 err.txt)"
# Without "-" standard input is no input of the batch.
cli log.nmea <log_T.nmea >/dev/null 2>&1 || fail "a file while standard input is its output: exit status $?"
cmp -s log_T.nmea "$data/ac12_binary.expected" || fail "a file while standard input is its output: output"

finish "all same-file checks passed"
