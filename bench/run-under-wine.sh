#!/usr/bin/env bash
# The Wine half of bench/run.sh, run inside scripts/with-wine.sh: times
# vantrel-cli.exe and Vantrel.exe on the same log, alternately, and prints
# "console SECONDS" and "window SECONDS" lines. Each output must equal the
# native one, kept as WORK/native_T.log.
#   bench/run-under-wine.sh WORK LOG OUTPUT RUNS
set -euo pipefail
export LC_ALL=C
work=$1 log=$2 output=$3 runs=$4

windows_path() { winepath -w "$1" 2>/dev/null; }
timer=$work/win/TimeUnderWine.exe
input=$(windows_path "$log")

# One run of KIND (console or window) of PROGRAM; prints its line.
timed_run() {
  local kind=$1 program=$2
  rm -f "$output"
  local result
  result=$(wine "$timer" "$kind" "$(windows_path "$program")" "$input" </dev/null | tr -d '\r')
  read -r seconds exit_code <<<"$result"
  [ "$exit_code" = 0 ] || { echo "bench: $program ended with $exit_code" >&2; exit 1; }
  cmp -s "$output" "$work/native_T.log" || { echo "bench: $program wrote another output" >&2; exit 1; }
  echo "$kind $seconds"
}

# A first run of each loads Wine's libraries into the page cache.
programs=("console $work/win/vantrel-cli.exe")
[ -f "$work/win/Vantrel.exe" ] && programs+=("window $work/win/Vantrel.exe")
for entry in "${programs[@]}"; do timed_run $entry >/dev/null; done
for ((i = 0; i < runs; ++i)); do
  for entry in "${programs[@]}"; do timed_run $entry; done
done
