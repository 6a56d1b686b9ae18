#!/usr/bin/env bash
# Runs the console tool on the real logs of tests/data and checks its
# outputs, report lines and exit status, natively or under Wine.
#   cli_test.sh DATA_DIR PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
set -uo pipefail
data=$1
program=$2
runner=${3:-}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

logs=(ac12_binary magellan-ec10 st-teseo-liv4f ublox-zed-f9t-ubx_nmea_l5)
for log in "${logs[@]}"; do cp "$data/$log.log" .; done

# A batch of real logs: every output byte-identical to the expected cleaning;
# the report and the final status on standard error, nothing on standard output.
cli "${logs[@]/%/.log}" >out.txt 2>report.txt
status=$?
[ ! -s out.txt ] || fail "batch: standard output not empty: $(head -c 300 out.txt)"
[ "$status" -eq 0 ] || fail "batch exit status $status, expected 0"
for log in "${logs[@]}"; do
  cmp -s "${log}_T.log" "$data/$log.expected" || fail "$log: output differs from $log.expected"
done
lines=$(wc -l <"$data/magellan-ec10.expected")
text report.txt | grep -qx "Completed: magellan-ec10_T.log   $lines lines" || fail "no Completed line for magellan-ec10"
[ "$(text report.txt | tail -n 1)" = " Made: 4 files" ] || fail "final status: $(tail -n 1 report.txt)"

# The report shows a text ending in CR LF as its line and an empty line; a
# failure says why; the status after a failing last file is its own line.
printf 'no sentence\n' >empty.nmea
cli empty.nmea missing.nmea >out.txt 2>report.txt
status=$?
[ "$status" -eq 1 ] || fail "failing batch exit status $status, expected 1"
expected=$'File open: empty.nmea\n* There is no effective data.\n\n* Can not open: missing.nmea (REASON)\n\n  Can not open: missing.nmea'
[ "$(text report.txt | sed -E 's/^(\* Can not open: missing\.nmea) \(.+\)$/\1 (REASON)/')" = "$expected" ] ||
  fail "report of a failing batch: $(cat report.txt)"
[ -n "$runner" ] || grep -qxF '* Can not open: missing.nmea (No such file or directory)' report.txt ||
  fail "a missing file: not the system's reason: $(cat report.txt)"
[ ! -e empty_T.nmea ] || fail "an output was written for an input without sentences"

# Names beyond ASCII (Japanese, accented, an emoji) pass unchanged.
for name in "航跡" "résumé déjà" "track 🛰"; do
  cp "$data/ac12_binary.log" "$name.log"
  cli "$name.log" 2>report.txt || fail "$name: exit status $?"
  cmp -s "${name}_T.log" "$data/ac12_binary.expected" || fail "$name: output"
  text report.txt | grep -qx "File open: $name.log" || fail "$name: report line; the report: $(head -c 300 report.txt)"
done

# ---- Command lines against exit status, standard output and error --------
# expect LEGEND STATUS STDOUT STDERR -- ARGUMENTS...
#   STDOUT and STDERR are extended regular expressions that some line of the
#   stream must match; an empty one asks for an empty stream; "*" for anything.
#   Every argument that begins with "-" counts as exercised (up to its "=").
declare -A exercised=()
expect() {
  local legend=$1 want_status=$2 want_out=$3 want_err=$4 argument
  shift 5
  for argument in "$@"; do [[ $argument == -* ]] && exercised[${argument%%=*}]=1; done
  cli "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" -eq "$want_status" ] || fail "$legend: exit status $got, expected $want_status"
  local stream pattern
  for stream in out err; do
    [ "$stream" = out ] && pattern=$want_out || pattern=$want_err
    if [ -z "$pattern" ]; then
      [ ! -s "$stream.txt" ] || fail "$legend: std$stream not empty: $(head -c 300 "$stream.txt")"
    elif [ "$pattern" != "*" ]; then
      text "$stream.txt" | grep -Eq -- "$pattern" || fail "$legend: std$stream has no line like '$pattern': $(head -c 300 "$stream.txt")"
    fi
  done
}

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

mkdir out sub
cp "$data/ac12_binary.log" "a;b.nmea"
cp "$data/ac12_binary.log" " sp.nmea"
cp "$data/ac12_binary.log" sp.nmea
cp "$data/ac12_binary.log" sub/in.log
version=$(sed -n 's/^project(Vantrel VERSION \([0-9]*\)\.\([0-9]*\).*/\1.0\2/p' "$data/../../CMakeLists.txt")
try_help="^Try 'vantrel-cli --help' for more information\.$"

expect "a ';' is part of the name" 0 '' '^Completed: a;b_T\.nmea   ' -- "a;b.nmea"
expect "a leading blank is part of the name" 0 '' '^File open:  sp\.nmea$' -- " sp.nmea"
[ -e " sp_T.nmea" ] && [ ! -e sp_T.nmea ] || fail "' sp.nmea' did not write ' sp_T.nmea' alone"
expect "an empty argument" 2 '' '^vantrel-cli: an empty argument names no file$' -- ""
expect "an empty argument among files" 2 '' 'empty argument' -- sp.nmea "" sp.nmea
expect "no file" 2 '' "$try_help" --
[ "$(wc -l <err.txt)" = 2 ] || fail "a usage error: not one line and the hint: $(cat err.txt)"
expect "--postfix without its text" 2 '' '^vantrel-cli: --postfix needs a text$' -- --postfix
expect "an unknown option" 2 '' '^vantrel-cli: unknown option: --bogus$' -- --bogus a.log
text err.txt | grep -Eq "$try_help" || fail "an unknown option: no hint: $(cat err.txt)"
expect "an unknown short option" 2 '' '^vantrel-cli: unknown option: -x$' -- -x a.log
expect "an ambiguous prefix" 2 '' '^vantrel-cli: ambiguous option: --s$' -- --s a.log
expect "a value where none is taken" 2 '' '^vantrel-cli: --sync takes no value$' -- --sync=yes a.log
expect "--version" 0 "^vantrel-cli $version\$" '' -- --version
[ "$(text out.txt)" = "vantrel-cli $version" ] || fail "--version printed $(cat out.txt)"
expect "--help" 0 '^Usage: vantrel-cli' '' -- --help
# The options as the usage lists them, in GNU's layout:
# "  -o, --output-dir=DIR ..." gives -o and --output-dir, "      --stats[=FORM]" --stats.
listed=$(text out.txt | sed -nE 's/^  (-[a-z]), (--[a-z-]+).*/\1 \2/p; s/^      (--[a-z-]+).*/\1/p' | tr -s ' \n' ' ')
for option in -o --output-dir --postfix --stats --rejects --sync -h --help --version; do
  [[ " $listed " == *" $option "* ]] || fail "--help does not list $option: $listed"
done
for status in 0 1 2 3; do
  text out.txt | grep -Eq "^ +$status  " || fail "--help does not explain exit status $status"
done
cp out.txt help.txt
expect "-h" 0 '^Usage: vantrel-cli' '' -- -h
cmp -s out.txt help.txt || fail "-h printed other text than --help: $(head -c 300 out.txt)"
cli --help >/dev/full 2>err.txt
status=$?
[ "$status" = 1 ] || fail "--help into a full disk: exit status $status, expected 1"
[ -n "$runner" ] || grep -qxF '* File write error: standard output (No space left on device)' err.txt ||
  fail "--help into a full disk: $(cat err.txt)"
expect "--postfix names the outputs" 0 '' '^Completed: sp\.clean\.nmea   ' -- --postfix .clean sp.nmea
expect "an empty --postfix without -o" 2 '' '^vantrel-cli: an empty --postfix needs -o' -- --postfix "" ac12_binary.log
cmp -s ac12_binary.log "$data/ac12_binary.log" || fail "an empty postfix changed the input"
expect "--output-dir" 0 '' '^Completed: out[/\\]in_T\.log   ' -- --output-dir out sub/in.log
text err.txt | grep -qx ' Made: 1 file' || fail "--output-dir: no final status: $(cat err.txt)"
cmp -s out/in_T.log "$data/ac12_binary.expected" || fail "--output-dir: output"
[ ! -e sub/in_T.log ] || fail "--output-dir also wrote beside the input"
expect "-o with a postfix" 0 '' '^Completed: out[/\\]in\.x\.log   ' -- -o out/ --postfix .x sub/in.log
expect "-o into the input's folder" 0 '' '^Completed: sub[/\\]in_T\.log   ' -- -o sub sub/in.log
expect "-o into the input's folder, no postfix" 1 '' '^\* File write error: sub[/\\]in\.log( \(.+\))?$' -- \
  -o sub --postfix "" sub/in.log
cmp -s sub/in.log "$data/ac12_binary.log" || fail "-o into the input's folder changed the input"
expect "-o a missing folder" 2 '' '^vantrel-cli: no such folder: nowhere$' -- -o nowhere sp.nmea
expect "-o a file" 2 '' '^vantrel-cli: no such folder: sp\.nmea$' -- -o sp.nmea sp.nmea
expect "-o without its folder" 2 '' '^vantrel-cli: -o needs a folder$' -- sp.nmea -o
if [ -z "$runner" ]; then
  # A folder that cannot be looked at is no usage error: its reason, status 1.
  long=$(printf 'x%.0s' {1..300})
  expect "-o a name too long" 1 '' "^\\* Can not open: $long \\(File name too long\\)\$" -- -o "$long" sp.nmea
  ln -s loop loop
  expect "-o through a loop of links" 1 '' '^\* Can not open: loop/x \(Too many levels of symbolic links\)$' -- \
    -o loop/x sp.nmea
fi
expect "-- ends the options" 1 '' '^\* Can not open: --version \(.+\)$' -- -- --version
cp "$data/ac12_binary.log" st.nmea
expect "--stats" 0 '' '^Account of st\.nmea: 67 lines examined, ' -- --stats st.nmea
expect "--stats=json" 0 '^\{"schema": 2, "file": "st\.nmea", ' '^Completed: st_T\.nmea ' -- --stats=json st.nmea
[ "$(wc -l <out.txt)" = 1 ] || fail "--stats=json: standard output holds more than the account: $(cat out.txt)"
expect "--stats with a form it does not know" 2 '' '^vantrel-cli: --stats takes text or json, not: xml$' -- \
  --stats=xml st.nmea
expect "--rejects" 0 '' '^Completed: st_T\.nmea ' -- --rejects rejects.txt st.nmea
[ "$(head -n 1 rejects.txt)" = "# st.nmea" ] || fail "--rejects: $(head -c 300 rejects.txt)"
expect "--rejects without its file" 2 '' '^vantrel-cli: --rejects needs a file$' -- st.nmea --rejects
expect "--sync" 0 '' '^Completed: st_T\.nmea ' -- --sync st.nmea
cmp -s st_T.nmea "$data/ac12_binary.expected" || fail "--sync: output"

# Every spelling getopt_long takes means what its plain form means: the same
# report, the same outputs.
rm -rf out && mkdir out
spellings=(
  "--output-dir=out|-o out"
  "-oout|-o out"
  "--output=out|-o out"
  "--postfix=.y|--postfix .y"
  "--post .y|--postfix .y"
  "--rejects=r.txt|--rejects r.txt"
  "--stats=text|--stats"
  "--stat|--stats"
  "-ho out|-h"
)
for pair in "${spellings[@]}"; do
  spelled=${pair%|*} plain=${pair#*|}
  # shellcheck disable=SC2086 # each spelling is words
  expect "$spelled" 0 '*' '*' -- $spelled st.nmea
  cp err.txt spelled.txt
  cp out.txt spelled-out.txt
  [ -e r.txt ] && mv r.txt spelled-r.txt
  # shellcheck disable=SC2086
  expect "$plain" 0 '*' '*' -- $plain st.nmea
  cmp -s spelled.txt err.txt && cmp -s spelled-out.txt out.txt ||
    fail "'$spelled' is not '$plain': $(head -c 300 spelled.txt) / $(head -c 300 err.txt)"
  if [ -e r.txt ]; then cmp -s spelled-r.txt r.txt || fail "'$spelled': another rejects list"; fi
  rm -f r.txt spelled-r.txt
done
for option in $listed; do
  [ -n "${exercised[$option]:-}" ] || fail "the usage lists $option, but no command line above gives it"
done

# Wildcards: Windows expands them in the tool, POSIX shells before it.
mkdir wild wild/folder.log
printf '$GPGGA,1*4B\r\n' >wild/b.log
printf '$GPGGA,1*4B\r\n' >wild/A.log
printf '$GPGGA,1*4B\r\n' >wild/c.nmea
if [ -n "$runner" ]; then
  expect "a wildcard" 0 '' '^ Made: 2 files$' -- 'wild\*.log'
  [ "$(text err.txt | grep '^File open')" = $'File open: wild\\A.log\nFile open: wild\\b.log' ] ||
    fail "a wildcard: not the files in name order: $(cat err.txt)"
  expect "a wildcard with ?" 0 '' '^File open: wild/c\.nmea$' -- 'wild/?.nmea'
  expect "a wildcard that matches nothing" 1 '' '^\* Can not open: wild\\\*\.txt \(.+\)$' -- 'wild\*.txt'
  # "?" matches only the file named "-" here, which is no standard input.
  printf '$GPGGA,1*4B\r\n' >-
  cli '?' </dev/null >out.txt 2>err.txt || fail "a wildcard matching '-': exit status $?"
  text err.txt | grep -qx 'File open: \.\\-' || fail "a wildcard matching '-': $(cat err.txt)"
  rm -f -- - -_T
else
  printf '$GPGGA,1*4B\r\n' >'wild/*.log'
  expect "a '*' in a POSIX name" 0 '' '^File open: wild/\*\.log$' -- 'wild/*.log'
  [ -e 'wild/*_T.log' ] || fail "'wild/*.log' was not converted as a name"
fi

# ---- "-": standard input to standard output ---------------------------------
# Every log through standard input gives the bytes of its output file (binary
# mode on Windows), and the same exit status; the report goes to stderr.
mkdir corpus
cp "$data"/*.log corpus/
for log in corpus/*.log; do
  name=${log%.log}
  cli "$log" >/dev/null 2>&1
  file_status=$?
  cli - <"$log" >filtered.out 2>err.txt
  filter_status=$?
  [ "$filter_status" -eq "$file_status" ] || fail "$log: '-' exit status $filter_status, the file's $file_status"
  if [ -e "${name}_T.log" ]; then
    cmp -s filtered.out "${name}_T.log" || fail "$log: '-' gave other bytes than the output file"
  else
    [ ! -s filtered.out ] || fail "$log: '-' wrote sentences where the file got no output"
  fi
done
cp "$data/magellan-ec10.log" a.log
cat "$data/st-teseo-liv4f.log" | cli a.log - >filtered.out 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "a file and '-' from a pipe: exit status $status"
cmp -s filtered.out "$data/st-teseo-liv4f.expected" || fail "'-' from a pipe: standard output is not the sentences alone"
cmp -s a_T.log "$data/magellan-ec10.expected" || fail "a file beside '-': output"
expected=$'File open: a.log\nCompleted: a_T.log   76 lines\n\nFile open: standard input\nCompleted: standard output   '
expected+="$(wc -l <"$data/st-teseo-liv4f.expected") lines"$'\n\n Made: 2 files'
[ "$(text err.txt)" = "$expected" ] || fail "'-': report and status on stderr: $(cat err.txt)"
expect "'-' twice" 2 '' '^vantrel-cli: standard input can be read only once$' -- - -

# A live input: each sentence comes out while the input is still open, and a
# terminal's progress line counts the bytes read, since there is no size.
if [ -z "$runner" ] && command -v script >/dev/null; then
  mkfifo live.nmea
  exec 4<>live.nmea
  script -qec "'$program' - <live.nmea >live.out" /dev/null >terminal.txt 2>&1 4>&- &
  session=$!
  printf 'noise\r\n$GPGGA,1*4B\r\n' >&4
  wait_for 3 '[ -s live.out ]'
  [ "$(cat live.out)" = $'$GPGGA,1*4B\r' ] || fail "live input: the first sentence did not come out at once"
  sleep 0.2
  printf '$GPGGA,2*48\r\n' >&4
  exec 4>&-
  wait "$session"
  [ "$(cat live.out)" = $'$GPGGA,1*4B\r\n$GPGGA,2*48\r' ] || fail "live input: output $(od -c live.out | head -3)"
  grep -aq ' standard input  Reading (33 bytes)' terminal.txt || fail "live input: no progress in bytes: $(od -c terminal.txt | head)"
fi

# ---- Ctrl+C ----------------------------------------------------------------
# While a file is read: no output, exit status 130. A FIFO holds the tool
# inside the file; the interrupt comes once it has reported the open.
if [ -z "$runner" ]; then
  mkfifo slow.nmea
  "$program" slow.nmea 2>report.txt &
  tool=$!
  exec 3<>slow.nmea  # read-write: never blocks, even if the tool failed to start
  printf '$GPGGA,1*4B\r\n' >&3
  wait_for 5 'grep -q "^File open: slow.nmea" report.txt' || fail "interrupted run: the batch did not start"
  kill -INT "$tool"
  printf '$GPGGA,1*4B\r\n$GPGGA,1*4B\r\n' >&3
  exec 3>&-
  wait "$tool"
  status=$?
  [ "$status" -eq 130 ] || fail "interrupted run: exit status $status, expected 130"
  [ ! -e slow_T.nmea ] || fail "an interrupted run wrote an output"

  # The same on standard input: what was written stays, the status is 130.
  mkfifo slow-input
  : >err.txt  # an earlier run's "File open:" would end the wait below at once
  "$program" - <slow-input >filtered.out 2>err.txt &
  tool=$!
  exec 3<>slow-input
  printf '$GPGGA,1*4B\r\n' >&3
  wait_for 5 'grep -q "^File open: standard input" err.txt'
  kill -INT "$tool"
  # It must end by itself, while its input is still open.
  wait_for 5 '! kill -0 "$tool" 2>/dev/null' || fail "interrupted '-': still waiting for its input"
  exec 3>&-
  wait "$tool"
  status=$?
  [ "$status" -eq 130 ] || fail "interrupted '-': exit status $status, expected 130"
  grep -q "^\* Aborted by user" err.txt || fail "interrupted '-': report $(cat err.txt)"

  # Before the batch: SIGINT blocked and pending when the tool starts, so it
  # arrives the moment the tool takes it; nothing is opened or converted.
  perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGINT)); kill "INT", $$; exec @ARGV or exit 127' \
    "$program" sp.nmea 2>report.txt
  status=$?
  [ "$status" -eq 130 ] || fail "interrupt before the batch: exit status $status, expected 130"
  [ ! -s report.txt ] || fail "interrupt before the batch: report $(cat report.txt)"
  [ ! -e sp_T.nmea ] || fail "interrupt before the batch: an output was written"
fi

finish "all console checks passed"
