#!/usr/bin/env bash
# The console tool where things go wrong: two results of one run that would
# land in one file, a stream that cannot be written, and the accounts that a
# batch adds; natively or under Wine.
#   failure_paths_test.sh DATA_DIR PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
data=$1
program=$2
runner=${3:-}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

a_expected=$data/ac12_binary.expected
b_expected=$data/magellan-ec10.expected
mkdir d1 d2
cp "$data/ac12_binary.log" a.log
cp "$data/ac12_binary.log" d1/a.log
cp "$data/magellan-ec10.log" d2/a.log
cp "$data/magellan-ec10.log" b.log

# same FILE EXPECTED LEGEND: FILE holds EXPECTED's bytes.
same() { cmp -s "$1" "$2" || fail "$3: $1 is not what it should be: $(head -c 200 "$1" | od -c | head -3)"; }
# reported PATTERN LEGEND: a line of the report (report.txt) matches.
reported() { text report.txt | grep -Eq -- "$1" || fail "$2: no report line like '$1': $(head -c 600 report.txt)"; }
# status_is EXPECTED LEGEND
status_is() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }

# ---- No two results of one run in one file --------------------------------
# Each case: the file that would be made twice keeps the first result (or,
# for the rejects list, its earlier bytes), the report names both, the
# batch goes on and the run ends with status 1.
mkdir out d3
cp "$data/magellan-ec10.log" d3/c.log
cli -o out d1/a.log d2/a.log d3/c.log 2>report.txt
status=$?
legend="two inputs of one name with -o"
status_is 1 "$legend"
same out/a_T.log "$a_expected" "$legend"
same out/c_T.log "$b_expected" "$legend (the batch goes on)"
reported '^\* Output clash: out[/\\]a_T\.log is already the output of d1[/\\]a\.log, not written for d2[/\\]a\.log$' "$legend"

for second in a.log ./a.log; do
  rm -f a_T.log
  cli a.log "$second" 2>report.txt
  status=$?
  legend="a.log, then $second"
  status_is 1 "$legend"
  same a_T.log "$a_expected" "$legend"
  reported "^\\* Output clash: (\\./)?a_T\\.log is already the output of a\\.log, not written for ${second//./\\.}\$" "$legend"
done

# The rejects list is refused before anything is written when it is an
# output of the run, by its name or by another (a hard link).
printf 'earlier output\r\n' >a_T.log
ln a_T.log link.txt
for rejects in a_T.log ./a_T.log link.txt; do
  cli --rejects "$rejects" a.log 2>report.txt
  status=$?
  legend="--rejects $rejects"
  status_is 1 "$legend"
  reported "^vantrel-cli: --rejects names an output: $rejects, the output of a\\.log\$" "$legend"
  [ "$(cat a_T.log)" = $'earlier output\r' ] || fail "$legend: the earlier output changed: $(head -c 100 a_T.log)"
done
rm link.txt

# Standard output's file, when it carries the run's data, is no rejects list.
if [ -z "$runner" ]; then
  for carrier in - "--stats=json b.log"; do
    # shellcheck disable=SC2086 # the carrier's arguments are words
    cli --rejects data.out $carrier <a.log >data.out 2>report.txt
    status=$?
    legend="--rejects as standard output with $carrier"
    status_is 1 "$legend"
    reported '^vantrel-cli: --rejects names standard output: data\.out$' "$legend"
    [ ! -s data.out ] || fail "$legend: something was written: $(head -c 200 data.out)"
  done
fi

# ---- A stream that cannot be written --------------------------------------
# Each is told on the other stream, once, with its reason; exit status 1;
# the output files are made all the same. (Windows names the reason in its
# own words; /dev/full is the same full disk to the .exe under Wine.)
full='\(No space left on device\)'
[ -n "$runner" ] && full='\(.+\)'
rm -f a_T.log
cli --stats=json a.log >/dev/full 2>report.txt
status=$?
status_is 1 "the JSON account into a full disk"
reported "^\\* File write error: standard output $full\$" "the JSON account into a full disk"
same a_T.log "$a_expected" "the JSON account into a full disk"

cli - <a.log >/dev/full 2>report.txt
status=$?
status_is 1 "'-' into a full disk"
[ "$(text report.txt | grep -cE "^\\* File write error: standard output $full\$")" = 1 ] ||
  fail "'-' into a full disk: not one write error with its reason: $(cat report.txt)"

rm -f a_T.log
cli a.log 2>/dev/full >out.txt
status=$?
status_is 1 "the report into a full disk"
text out.txt | grep -Eqx "\\* File write error: standard error $full" && [ "$(wc -l <out.txt)" = 1 ] ||
  fail "the report into a full disk: standard output $(cat out.txt)"
same a_T.log "$a_expected" "the report into a full disk"

if [ -z "$runner" ]; then
  rm -f a_T.log
  cli --rejects /dev/full a.log 2>report.txt
  status=$?
  status_is 1 "the rejects list into a full disk"
  reported "^\\* File write error: /dev/full $full\$" "the rejects list into a full disk"
  same a_T.log "$a_expected" "the rejects list into a full disk"
fi

cli --rejects - a.log 2>/dev/full >out.txt
status=$?
status_is 1 "the rejects list on a full standard error"
text out.txt | grep -Eqx "\\* File write error: standard error $full" ||
  fail "the rejects list on a full standard error: $(cat out.txt)"

cli --stats=json a.log >/dev/full 2>/dev/full
status=$?
status_is 1 "both streams full"

# A rejects list that cannot be made is a failure with its reason.
mkdir folder.txt
cli --rejects folder.txt a.log 2>report.txt
status=$?
status_is 1 "--rejects a folder"
reported '^\* File write error: folder\.txt \(.+\)$' "--rejects a folder"
[ -n "$runner" ] || reported '^\* File write error: folder\.txt \(Is a directory\)$' "--rejects a folder"

# ---- The accounts ----------------------------------------------------------
# The batch's account comes exactly when there is more than one input.
for form in text json; do
  for inputs in "a.log" "a.log b.log"; do
    # shellcheck disable=SC2086 # the inputs are words
    cli --stats=$form $inputs >out.txt 2>report.txt || fail "--stats=$form $inputs: exit status $?"
    if [ $form = text ]; then stream=report.txt batch='^Account of the batch: '; else stream=out.txt batch='^\{"schema": 2, "file": null, '; fi
    count=$(text $stream | grep -cE "$batch")
    wanted=0
    [ "$inputs" = "a.log" ] || wanted=1
    [ "$count" = "$wanted" ] || fail "--stats=$form $inputs: $count batch accounts, expected $wanted"
  done
done
# JSON: one line per input, the batch's last, all read back by a JSON reader.
[ "$(jq -r '.file' out.txt | tr -d '\r' | tr '\n' ' ')" = "a.log b.log null " ] ||
  fail "--stats=json: the accounts as jq reads them: $(cat out.txt)"

# An output that cannot be made stops the read: the error stands alone.
cp a.log w.log
mkdir w_T.log
cli --stats=json w.log >out.txt 2>/dev/null
status=$?
status_is 1 "--stats=json, an output that failed"
# (On Windows a folder in the output's place is refused without a system call
# that fails, so no reason comes with it.)
reason=' \\(.+\\)'
[ -n "$runner" ] && reason="($reason)?"
jq -e "(keys == [\"error\", \"file\", \"schema\"]) and (.error | test(\"^File write error: w_T.log$reason\$\"))" out.txt \
  >/dev/null || fail "--stats=json, an output that failed: $(cat out.txt)"

# A line cut at the length limit with no tail is counted as cut, not dropped.
{
  printf '$GPGGA,'
  head -c 2200000 /dev/zero | tr '\0' 'A'
  printf '\r\n$GPGGA,1*4B\r\n'
} >cut.nmea
cli --stats cut.nmea 2>report.txt || fail "a cut line: exit status $?"
text report.txt >report.lf
grep -qx 'Account of cut.nmea: 2 lines examined, 1 kept (0 as tails), 1 cut, 0 dropped' report.lf &&
  grep -qx '  cut: 1, the first at line 1, offset 0' report.lf || fail "a cut line: $(head -c 600 report.lf)"

finish "all failure-path checks passed"
