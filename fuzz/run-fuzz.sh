#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 20) from a seed corpus of
# the test logs, and prints the executions and coverage each reached. The
# scanner's target runs once per scan path.
#   fuzz/run-fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-work
mkdir -p "$work"

seed() {
  local target=$1 corpus=$work/$1
  mkdir -p "$corpus"
  case $target in
    ScannerFuzz)
      # Slices of real logs, so the fuzzer starts from real sentences and records.
      for log in "$root"/tests/data/*.log; do
        split -b 2000 -a 3 "$log" "$corpus/$(basename "$log")."
      done ;;
    CheckSentenceFuzz)
      grep -a -h -o '\$[ -~]*' "$root"/tests/data/*.log >"$work/lines.txt" || true
      sed -n 1,200p "$work/lines.txt" | split -l 1 -a 3 - "$corpus/line." ;;
    OutputPathFuzz)
      printf 'C:\\logs\\track.nmea' >"$corpus/windows"
      printf 'C:/logs.old/track' >"$corpus/slashes"
      printf 'D:track.log' >"$corpus/drive" ;;
  esac
}

# One run of a target; the scanner's runs take the path in VANTREL_SCAN.
run() {
  local target=$1 label=$2 status=0
  echo "== $label: ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
    "$work/$target" 2>"$work/$label.log" || status=$?
  if [ "$status" -eq 77 ]; then
    echo "skipped: $(tail -n 1 "$work/$label.log")"
    return
  fi
  [ "$status" -eq 0 ] || { tail -n 40 "$work/$label.log"; exit 1; }
  grep -E "stat::number_of_executed_units|cov: " "$work/$label.log" | tail -n 2
}

for target in CheckSentenceFuzz ScannerFuzz OutputPathFuzz; do
  [ -d "$work/$target" ] || seed "$target"
  if [ "$target" = ScannerFuzz ]; then
    # Every scan path; a path the processor lacks is reported as skipped.
    for path in sse2 avx2 avx512; do VANTREL_SCAN=$path run "$target" "$target-$path"; done
  else
    run "$target" "$target"
  fi
done
