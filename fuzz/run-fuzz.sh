#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 20) from a seed corpus of
# the test logs and of the bytes the scan treats apart, and prints the
# executions and coverage each reached. The scanner's target runs once per
# scan path.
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

# Every byte the scan treats apart, each one that is not printable, "$" and
# "*", at every place of a sentence longer than the widest vector, so that the
# fuzzer starts with each path's compare, its tail and its packing meeting
# each of them. The scanner gets a file per byte and half of the places
# (within -max_len), the check a file per byte and place.
special_seeds() {
  local target=$1 corpus=$work/special/$1 sentence code byte place half
  mkdir -p "$corpus"
  case $target in
    ScannerFuzz)
      sentence='$GPGSV,3,1,11,10,63,137,17,07,61,098,15,05,59,290,20,08,54,157,30,11,42,203,25,13,33,311,19,15,28,045,22,17,21,112,18,19,15,256,16*42' ;;
    CheckSentenceFuzz) sentence='$GPGSV,3,1,11,10,63,137*66' ;;
  esac
  half=$(((${#sentence} + 1) / 2))
  for code in $(seq 0 255); do
    [ "$code" -ge 32 ] && [ "$code" -le 126 ] && [ "$code" -ne 36 ] && [ "$code" -ne 42 ] && continue
    byte=$(printf '\\%03o' "$code")  # an escape in printf's format
    if [ "$target" = ScannerFuzz ]; then
      lines "$sentence" "$byte" 0 "$half" >"$corpus/byte-$code-a"
      lines "$sentence" "$byte" "$half" $((${#sentence} + 1)) >"$corpus/byte-$code-b"
    else
      for ((place = 0; place <= ${#sentence}; place++)); do
        printf "%s$byte%s" "${sentence:0:place}" "${sentence:place}" >"$corpus/byte-$code-$place"
      done
    fi
  done
}

# The scanner's input: its first byte, which seeds the blocks, then a line for
# each place in [FROM, TO) with BYTE put there.
lines() { # SENTENCE BYTE FROM TO
  local place
  printf "$2"
  for ((place = $3; place < $4; place++)); do printf "%s$2%s\r\n" "${1:0:place}" "${1:place}"; done
}

# One run of a target; the scanner's runs take the path in VANTREL_SCAN.
run() {
  local target=$1 label=$2 status=0 corpora=("$work/$1")
  [ -d "$work/special/$target" ] && corpora+=("$work/special/$target")
  echo "== $label: ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
    "${corpora[@]}" 2>"$work/$label.log" || status=$?
  if [ "$status" -eq 77 ]; then
    echo "skipped: $(tail -n 1 "$work/$label.log")"
    return
  fi
  [ "$status" -eq 0 ] || { tail -n 40 "$work/$label.log"; exit 1; }
  grep -E "stat::number_of_executed_units|cov: " "$work/$label.log" | tail -n 2
}

for target in CheckSentenceFuzz ScannerFuzz OutputPathFuzz; do
  [ -d "$work/$target" ] || seed "$target"
  [ "$target" = OutputPathFuzz ] || [ -d "$work/special/$target" ] || special_seeds "$target"
  if [ "$target" = ScannerFuzz ]; then
    # Every scan path; a path the processor lacks is reported as skipped.
    for path in sse2 avx2 avx512; do VANTREL_SCAN=$path run "$target" "$target-$path"; done
  else
    run "$target" "$target"
  fi
done
