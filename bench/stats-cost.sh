#!/usr/bin/env bash
# Row 12 of the benchmark: what the account costs. vantrel-cli with --stats
# and without it, in turns on the same minutes, on the test log and on the
# plain NMEA; prints the two rows of the table.
#   bench/stats-cost.sh CLI TEST_LOG PLAIN_NMEA RUNS
# run.sh calls it with its inputs; alone, it takes those of an earlier run
# (build/bench/test.log and plain.nmea).
set -euo pipefail
export LC_ALL=C
cli=$1
runs=$4
cd "$(dirname "$0")/.."
# shellcheck source=timing.sh
source bench/timing.sh

# Each run writes a new output, its removal outside the time.
run() { # INPUT [OPTION]
  local input=$1 output
  shift
  output=${input%.*}_T.${input##*.}
  rm -f "$output"
  seconds "$cli" "$@" "$input"
}

without() { run "$input"; }
with() { run "$input" --stats; }

row() { # INPUT LEGEND
  local times without_s with_s ratio
  input=$1
  "$cli" --stats "$input" >/dev/null 2>&1
  times=$(medians_in_turns "$runs" without with)
  read -r without_s with_s <<<"$times"
  rm -f "${input%.*}_T.${input##*.}"
  ratio=$(calc "%.2f" "$with_s / $without_s")
  echo "| 12 | vantrel-cli --stats, $2 | $(calc "%.0f" "$with_s * 1000") ms (without: $(calc "%.0f" "$without_s * 1000") ms) | ${ratio}× without | ≤ 1.5× | $(holds "$ratio <= 1.5") |"
}

say "the account's cost: --stats against none"
row "$2" "test log"
row "$3" "plain NMEA"
