#!/usr/bin/env bash
# The Wine half of bench/run.sh, run inside scripts/with-wine.sh: times
# vantrel-cli.exe and Vantrel.exe on the same log, alternately, and prints
# "console SECONDS" and "window SECONDS" lines. Each output must equal the
# native one, kept as WORK/native_T.log. Each program is also timed on ONE, a
# log of one sentence ("console-start", "window-start"): what its start and
# end cost under Wine, whatever the input.
#   bench/run-under-wine.sh WORK LOG ONE RUNS
set -euo pipefail
export LC_ALL=C
work=$1 log=$2 one=$3 runs=$4

windows_path() { winepath -w "$1" 2>/dev/null; }
timer=$work/win/TimeUnderWine.exe

# One run of KIND (console or window) of PROGRAM on INPUT, whose output must
# equal EXPECTED; prints "LABEL SECONDS".
timed_run() {
  local label=$1 kind=$2 program=$3 input=$4 expected=$5
  local output=${input%.*}_T.${input##*.}
  rm -f "$output"
  local result
  result=$(wine "$timer" "$kind" "$(windows_path "$program")" "$(windows_path "$input")" </dev/null | tr -d '\r')
  read -r seconds exit_code <<<"$result"
  [ "$exit_code" = 0 ] || { echo "bench: $program ended with $exit_code" >&2; exit 1; }
  cmp -s "$output" "$expected" || { echo "bench: $program wrote another output" >&2; exit 1; }
  echo "$label $seconds"
}

# A first run of each loads Wine's libraries into the page cache.
programs=("console $work/win/vantrel-cli.exe")
[ -f "$work/win/Vantrel.exe" ] && programs+=("window $work/win/Vantrel.exe")
for entry in "${programs[@]}"; do
  read -r kind program <<<"$entry"
  timed_run "$kind" "$kind" "$program" "$log" "$work/native_T.log" >/dev/null
done
for ((i = 0; i < runs; ++i)); do
  for entry in "${programs[@]}"; do
    read -r kind program <<<"$entry"
    timed_run "$kind" "$kind" "$program" "$log" "$work/native_T.log"
    timed_run "$kind-start" "$kind" "$program" "$one" "$one"
  done
done
