#!/usr/bin/env bash
# Row 7 of the benchmark by instruction set: the scanner alone on each path
# the processor has, against the runtime's memchr finding every "$" of the
# same buffer, the ceiling of any scan. The benchmarks take turns, so that
# each ratio comes from the same minutes; prints one row per path.
#   bench/scan-paths.sh SCANNER_BENCHMARK LOG LEGEND RUNS
set -euo pipefail
export LC_ALL=C
benchmark=$1 log=$2 legend=$3 runs=$4
cd "$(dirname "$0")/.."
# shellcheck source=timing.sh
source bench/timing.sh

# Bytes per second of one benchmark, one run of half a second.
rate() {
  "$benchmark" "$log" --benchmark_filter="^$1\$" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { print $6 }'
}

mapfile -t paths < <("$benchmark" "$log" --benchmark_list_tests=true | grep '^ScanLog/plain/')
names=(MemchrDollar "${paths[@]}")
declare -A rates
for ((i = 0; i < runs; ++i)); do
  for name in "${names[@]}"; do rates[$name]+="$(rate "$name") "; done
done
# The rates, split at their blanks.
# shellcheck disable=SC2086
median_of() { printf '%s\n' ${rates[$1]} | median; }
ceiling=$(median_of MemchrDollar)
echo "| 7 | memchr for \"\$\" alone, $legend in memory | $(calc "%.0f" "$ceiling / 1e6") MB/s | 1 | | |"
for name in "${names[@]:1}"; do
  path=${name##*/} scan=$(median_of "$name")
  ratio=$(calc "%.2f" "$scan / $ceiling")
  case $path in
  avx512) target="≥ 0.7×" holds=$(holds "$ratio >= 0.7") ;;
  avx2) target="≥ 0.6×" holds=$(holds "$ratio >= 0.6") ;;
  *) target="" holds="" ;;
  esac
  echo "| 7 | scanner alone on $path, $legend in memory | $(calc "%.0f" "$scan / 1e6") MB/s | ${ratio}× memchr | $target | $holds |"
done
