#!/usr/bin/env bash
# Hostile and huge inputs for the console tool. Prints one line per case: the
# case, PASS/FAIL/SKIP, seconds, peak memory, and what was checked; fails on
# any crash, hang (each run has a time limit) or unexpected result.
#   scripts/hostile-inputs.sh [--short] [PROGRAM]  (`make hostile` builds and runs it)
# The files live in build/hostile/ and are deleted afterwards; a case whose
# files do not fit on the disk is skipped with a line that says so.
# --short leaves out the cases of a gigabyte and more, which take most of the
# time, and works in a folder of its own; `make test` runs this form. A case
# skipped for want of room then gives the exit status 77, a skip.
set -u
# shellcheck disable=SC2016  # the "$" that begins every sentence is no expansion
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
short=
[ "${1:-}" = --short ] && { short=1; shift; }
program=$(realpath "${1:-$root/build/linux/src/cli/vantrel-cli}")
[ -x "$program" ] || { echo "hostile-inputs: no program at $program" >&2; exit 2; }
if [ -n "$short" ]; then
  mkdir -p "$root/build"
  work=$(mktemp -d "$root/build/hostile-short.XXXXXX")
else
  work=$root/build/hostile
  rm -rf "$work"
  mkdir -p "$work"
fi
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

GGA='$GPGGA,1*4B'
failures=0
status=0 seconds=0 peak=0

# One line per case. The problems gathered by expect decide the verdict.
problems=
expect() { # PROBLEM: noted when the command before it failed
  [ $? -eq 0 ] || problems+="${problems:+; }$1"
}
verdict() { # CASE CHECKED
  local result=PASS
  if [ "$status" -gt 3 ] && [ "$status" -ne 124 ]; then problems+="${problems:+; }crashed (exit status $status)"; fi
  [ "$status" -eq 124 ] && problems+="${problems:+; }hung (killed after its time limit)"
  [ -n "$problems" ] && result=FAIL
  printf '%-30s %-4s %8s s %7s MiB  %s\n' "$1" "$result" "$seconds" "$peak" "${problems:-$2}"
  [ "$result" = FAIL ] && failures=$((failures + 1))
  problems=
  rm -rf "${work:?}"/*
}
skipped=0
skip() { # CASE REASON
  printf '%-30s %-4s %8s   %7s      %s\n' "$1" SKIP - - "$2"
  skipped=$((skipped + 1))
}
left_out() { # CASE [WHY]
  printf '%-30s %-4s %8s   %7s      %s\n' "$1" - - - "${2:-left to the full run (without --short)}"
}
# Whether MiB more fit on the disk, with room to spare.
fits() { [ "$(df --output=avail -m "$work" | tail -n 1)" -gt $(($1 + 512)) ]; }

# run LIMIT ARGS...: the tool's exit status, seconds and peak memory; its
# report (standard error) in report.txt, the last line of it, the final
# status, in status.txt.
run() {
  local limit=$1
  shift
  /usr/bin/time -f '%e %M' -o time.txt timeout "$limit" "$program" "$@" 2>report.txt
  status=$?
  tail -n 1 report.txt >status.txt
  read_time
}
# The same with standard error on a terminal, so that the progress is shown:
# everything the tool prints lands in terminal.txt.
run_on_terminal() {
  local limit=$1
  shift
  script -qec "$(printf '%q ' /usr/bin/time -f '%e %M' -o time.txt timeout "$limit" "$program" "$@")" /dev/null \
    >terminal.txt 2>&1
  status=$?
  read_time
}
read_time() {
  local kib
  read -r seconds kib < <(tail -n 1 time.txt)
  peak=$((kib / 1024))
}
report_has() { tr -d '\r' <report.txt | grep -qxF -- "$1"; }
sentences() { # COUNT: that many copies of one sentence, CR LF ended
  yes "$GGA"$'\r' | head -n "$1"
}

echo "hostile inputs for $program"
printf '%-30s %-4s %8s   %7s      %s\n' case result seconds "peak" "checked"

# Over 4 GiB, sparse: a sentence at 3 GiB and four at the end. 32-bit sizes or
# counts would break the percentage or the reading.
if [ -n "$short" ]; then
  left_out "4.5 GiB sparse file"
elif fits 16; then
  printf '%s\r\n' "$GGA" | dd of=big.nmea bs=1 seek=$((3 << 30)) conv=notrunc status=none
  truncate -s $((4608 << 20)) big.nmea
  sentences 4 >>big.nmea
  size=$(stat -c %s big.nmea)
  third=$(awk -v r=$(((3 << 30) + 4096)) -v s="$size" 'BEGIN { printf "%.1f", r / s * 100 }')
  run_on_terminal 300 big.nmea
  grep -qF "Completed: big_T.nmea   5 lines" terminal.txt
  expect "no Completed line for 5 lines"
  grep -qF "big.nmea  Reading ($third%)" terminal.txt
  expect "no progress of $third% after 3 GiB"
  grep -qF "big.nmea  Reading (100.0%)" terminal.txt
  expect "no progress of 100.0% at the end"
  cmp -s big_T.nmea <(sentences 5)
  expect "output differs"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "4.5 GiB sparse file" "$size bytes: 5 lines, $third% after 3 GiB, 100.0% at the end"
else
  skip "4.5 GiB sparse file" "less than 528 MiB free"
fi

# A line of 1 GiB: the candidate stays bounded, the lines after it are cleaned.
if [ -n "$short" ]; then
  left_out "1 GiB lines"
elif fits 2200; then
  { printf '$GPGGA,'; head -c 1G /dev/zero | tr '\0' 'A'; } >line.nmea
  run 300 line.nmea
  [ "$status" -eq 3 ] && report_has "* There is no effective data."
  expect "expected no effective data (exit status 3)"
  [ ! -e line_T.nmea ]
  expect "an output was written"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "1 GiB line without line end" "no effective data, no output"

  { printf '$GPGGA,'; head -c 1G /dev/zero | tr '\0' 'A'; printf '\r\n'; sentences 3; } >line.nmea
  run 300 line.nmea
  [ "$status" -eq 0 ] && cmp -s line_T.nmea <(sentences 3)
  expect "the 3 sentences after the line were not written"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "1 GiB line, then sentences" "the 3 sentences behind it written"

  { head -c 1G /dev/zero | tr '\0' '$'; printf '\n'; sentences 3; } >dollars.nmea
  run 300 dollars.nmea
  [ "$status" -eq 0 ] && cmp -s dollars_T.nmea <(sentences 3)
  expect "the 3 sentences after the line were not written"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "1 GiB line of \$" "the 3 sentences behind it written"
else
  skip "1 GiB lines" "less than 2712 MiB free"
fi

# Every tail from a "$" is a candidate and all share the checksum at the end:
# 7A is right for the tails with an odd number of heads.
if fits 250; then
  { yes '$GPGGA,' | head -n 14285715 | tr -d '\n'; printf '*7A\r\n'; } >heads.nmea
  run 60 heads.nmea
  [ "$status" -eq 0 ] && report_has "Completed: heads_T.nmea   1 lines"
  expect "expected one sentence"
  tr -d '\r\n' <heads_T.nmea | grep -qE '^(\$GPGGA,)+\*7A$'
  expect "the sentence is not a tail of the line"
  awk -v s="$seconds" 'BEGIN { exit !(s < 20) }'
  expect "slower than 20 s: not linear"
  verdict "100 MB of \"\$GPGGA,\" heads" "one sentence, $(stat -c %s heads_T.nmea) bytes, from a 100 MB line"
else
  skip "100 MB of \"\$GPGGA,\" heads" "less than 762 MiB free"
fi

if fits 400; then
  sentences 10000000 >many.nmea
  run 300 many.nmea
  [ "$status" -eq 0 ] && report_has "Completed: many_T.nmea   10000000 lines"
  expect "expected 10000000 lines"
  cmp -s many.nmea many_T.nmea
  expect "the output differs from the input"
  verdict "10 million sentences" "10000000 lines, output identical to the input"

  yes '' | head -n 10000000 >empty.nmea
  run 300 empty.nmea
  [ "$status" -eq 3 ] && report_has "* There is no effective data." && [ ! -e empty_T.nmea ]
  expect "expected no effective data and no output"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "10 million empty lines" "no effective data, no output"

  head -c 100M /dev/urandom >random.nmea
  run 300 random.nmea
  [ "$status" -eq 0 ] || [ "$status" -eq 3 ]
  expect "expected exit status 0 or 3"
  [ ! -e random_T.nmea ] || ! tr -d '\r' <random_T.nmea | grep -qvE '^\$[ -~]{5},[ -~]*\*[0-9A-Fa-f]{2}[ -~]{0,2}$'
  expect "an output line is no sentence"
  [ "$peak" -lt 64 ]
  expect "memory above 64 MiB"
  verdict "100 MB of random bytes" "exit status $status, $( [ -e random_T.nmea ] && wc -l <random_T.nmea || echo 0) sentences"
else
  skip "10 million lines, random bytes" "less than 912 MiB free"
fi

# File lists.
names=()
for i in $(seq -w 1 10000); do
  printf '%s\r\n' "$GGA" >"f$i.nmea"
  names+=("f$i.nmea")
done
run 300 "${names[@]}"
[ "$status" -eq 0 ] && [ "$(tr -d '\r' <status.txt)" = " Made: 10000 files" ]
expect "expected \" Made: 10000 files\", got \"$(tr -d '\r' <status.txt)\""
[ "$(find . -name 'f*_T.nmea' | wc -l)" -eq 10000 ]
expect "not 10000 outputs"
verdict "list of 10,000 entries" "10000 outputs, \" Made: 10000 files\""

# One argument, one file: ";" separates nothing.
printf '%s\r\n' "$GGA" >good.nmea
run 300 "$(printf ';%.0s' $(seq 10000))" good.nmea
[ "$status" -eq 1 ] && [ "$(grep -c '^\* Can not open: ;' report.txt)" -eq 1 ]
expect "expected one \"* Can not open: \" line, for the name of 10,000 \";\""
report_has "Completed: good_T.nmea   1 lines"
expect "the entry behind it was not converted"
verdict "a name of 10,000 \";\"" "one \"* Can not open: \", then the good entry"

# Every printable character but "/" (no file name may hold it), alone and all
# together.
names=()
all=
for code in $(seq 32 126); do
  c=$(printf "\\$(printf %03o "$code")")
  [ "$c" = / ] && continue
  all+=$c
  names+=("x${c}y.nmea")
done
names+=("x${all}.nmea")
for name in "${names[@]}"; do printf '%s\r\n' "$GGA" >"$name"; done
run 60 -- "${names[@]}"
[ "$status" -eq 0 ] && [ "$(tr -d '\r' <status.txt)" = " Made: ${#names[@]} files" ]
expect "expected \" Made: ${#names[@]} files\", got \"$(tr -d '\r' <status.txt)\""
for name in "${names[@]}"; do
  cmp -s "${name%.nmea}_T.nmea" "$name" || problems+="${problems:+; }no output for $name"
done
verdict "names of every printable char" "${#names[@]} names, each output beside its input"

printf '%s\r\n' "$GGA" >"x;y.nmea"
run 60 "x;y.nmea"
[ "$status" -eq 0 ] && report_has "File open: x;y.nmea" && cmp -s "x;y_T.nmea" "x;y.nmea"
expect "expected the name to be one file, converted"
verdict "a name holding \";\"" "one file, x;y.nmea, converted"

# Paths of 259, 260 and 300 characters, as given on the command line.
folder=$(printf 'd%.0s' $(seq 200))
mkdir "$folder"
long=()
for length in 259 260 300; do
  name=$(printf 'n%.0s' $(seq $((length - 201 - 5)))).nmea
  printf '%s\r\n' "$GGA" >"$folder/$name"
  long+=("$folder/$name")
done
run 60 "${long[@]}"
[ "$status" -eq 1 ] && report_has "File open: ${long[0]}" && cmp -s "${long[0]%.nmea}_T.nmea" "${long[0]}"
expect "the 259-character path was not converted"
report_has "* Can not open: ${long[1]}" && report_has "* Can not open: ${long[2]}"
expect "the 260- and 300-character paths were not refused"
verdict "paths of 259, 260, 300 chars" "259 converted; 260 and 300 \"* Can not open: \""

# 40 MB of address space: a small file needs far less, and nothing is
# reserved for it up front.
if LC_ALL=C grep -qa __asan_init "$program"; then
  left_out "a small file in 40 MB" "left to the build without AddressSanitizer, whose shadow memory takes terabytes"
else
  printf '%s\r\n' "$GGA" >small.nmea
  (ulimit -v 40000 && exec timeout 60 "$program" small.nmea) >report.txt 2>status.txt
  status=$? seconds=0 peak=0
  [ "$status" -eq 0 ] && cmp -s small_T.nmea small.nmea
  expect "not converted within 40 MB of address space (exit status $status)"
  verdict "a small file in 40 MB" "converted within ulimit -v 40000"
fi

[ "$failures" -eq 0 ] && echo "every case passed" || echo "$failures case(s) failed"
[ "$failures" -eq 0 ] && [ -n "$short" ] && [ "$skipped" -gt 0 ] && exit 77
exit $((failures > 0))
