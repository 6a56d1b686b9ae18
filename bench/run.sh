#!/usr/bin/env bash
# Builds in release mode, natively and for Windows, and prints one table of
# figures measured side by side in this run, each the median of several runs.
#   bench/run.sh            (or: make bench)
# BENCH_RUNS sets the runs of the fast measurements (default 5); the slow
# ones (GPSBabel, Wine) take BENCH_SLOW_RUNS (default 3).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=build/bench
runs=${BENCH_RUNS:-5}
slow_runs=${BENCH_SLOW_RUNS:-3}
log_size=$((256 * 1024 * 1024))
slice_size=$((16 * 1024 * 1024))
mkdir -p "$work/win"

say() { echo "bench: $*" >&2; }

# ---- Build -----------------------------------------------------------------
scripts/install-deps.sh
scripts/install-deps.sh gpsbabel time
say "building (release, native and Windows)"
cmake --preset linux >/dev/null
cmake --build --preset linux --target vantrel-cli scanner_benchmark >/dev/null
cmake --preset windows >/dev/null
windows_targets=(vantrel-cli)
# The window program may not be part of every checkout yet.
if ninja -C build/windows -t targets all 2>/dev/null | grep -q '^Vantrel:'; then windows_targets+=(Vantrel); fi
cmake --build --preset windows --target "${windows_targets[@]}" >/dev/null
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -municode -static -DUNICODE -D_UNICODE \
  -o "$work/win/TimeUnderWine.exe" bench/TimeUnderWine.cpp

cli=build/linux/src/cli/vantrel-cli
cp build/windows/src/cli/vantrel-cli.exe "$work/win/"
# Beside its copy the window program keeps its settings file out of the build.
window_exe=build/windows/src/Vantrel.exe
[ -f "$window_exe" ] && cp "$window_exe" "$work/win/"

# ---- The test log ----------------------------------------------------------
# Real logs, binary records and all, repeated until the size is reached.
log=$work/test.log
if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -lt "$log_size" ]; then
  sources=(../shared/corpus/*.log)
  [ -e "${sources[0]}" ] || sources=(tests/data/*.log)
  say "making the test log from ${#sources[@]} logs"
  cat "${sources[@]}" >"$work/round.tmp"
  round_size=$(stat -c %s "$work/round.tmp")
  : >"$log.tmp"
  for ((size = 0; size + round_size <= log_size; size += round_size)); do cat "$work/round.tmp" >>"$log.tmp"; done
  for source in "${sources[@]}"; do
    [ "$(stat -c %s "$log.tmp")" -ge "$log_size" ] && break
    cat "$source" >>"$log.tmp"
  done
  # Written in large pieces, as a copy of a file is, the log sits in the page
  # cache in large folios; cat reads it twice as fast as one appended in
  # small pieces, which makes it the stricter yardstick.
  dd if="$log.tmp" of="$log" bs=16M status=none
  rm "$work/round.tmp" "$log.tmp"
fi
log_bytes=$(stat -c %s "$log")
output=${log%.log}_T.log

# ---- Helpers ---------------------------------------------------------------
# Seconds that the command takes, its output discarded; a failure stops all.
seconds() {
  local started=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { say "failed: $*"; exit 1; }
  local ended=$EPOCHREALTIME
  awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
holds() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }
# Each run writes a new output, as a first conversion does; removing the
# previous one is not part of the run.
convert() { rm -f "$2"; seconds "$cli" "$1"; }

# ---- Native: cat and vantrel-cli on the page-cached log -------------------
say "native runs on the $((log_bytes / 1000000)) MB log"
cat "$log" >/dev/null
"$cli" "$log" >/dev/null 2>&1
cat_times=() cli_times=()
for ((i = 0; i < runs; ++i)); do
  cat_times+=("$(seconds cat "$log")")
  cli_times+=("$(convert "$log" "$output")")
done
cat_s=$(printf '%s\n' "${cat_times[@]}" | median)
cli_s=$(printf '%s\n' "${cli_times[@]}" | median)
output_bytes=$(stat -c %s "$output")

rss_kb=()
for ((i = 0; i < slow_runs; ++i)); do
  rm -f "$output"
  /usr/bin/time -f %M -o "$work/rss.txt" "$cli" "$log" >/dev/null 2>&1
  rss_kb+=("$(cat "$work/rss.txt")")
done
rss_kb_max=$(printf '%s\n' "${rss_kb[@]}" | sort -g | tail -1)

# ---- GPSBabel and vantrel-cli on plain NMEA --------------------------------
# GPSBabel stops at a line that starts with 0x1A, which the real logs hold, so
# both read the sentences cleaned from a slice of the log.
say "plain NMEA: GPSBabel and vantrel-cli"
head -c "$slice_size" "$log" >"$work/slice.log"
rm -f "$work/slice_T.log"
"$cli" "$work/slice.log" >/dev/null
mv "$work/slice_T.log" "$work/plain.nmea"
plain=$work/plain.nmea
plain_bytes=$(stat -c %s "$plain")
gpsbabel_times=() plain_times=()
for ((i = 0; i < slow_runs; ++i)); do
  gpsbabel_times+=("$(seconds gpsbabel -i nmea -f "$plain" -o nmea -F "$work/gpsbabel.nmea")")
done
for ((i = 0; i < runs; ++i)); do plain_times+=("$(convert "$plain" "$work/plain_T.nmea")"); done
gpsbabel_s=$(printf '%s\n' "${gpsbabel_times[@]}" | median)
plain_s=$(printf '%s\n' "${plain_times[@]}" | median)

# ---- Under Wine: the console tool and the window program -------------------
say "under Wine: vantrel-cli.exe and Vantrel.exe"
export WINEPREFIX=${BENCH_WINEPREFIX:-$root/build/wine-prefix-bench}
cp "$output" "$work/native_T.log"
scripts/with-wine.sh bench/run-under-wine.sh "$work" "$log" "$output" "$slow_runs" >"$work/wine.txt"
wine_cli_s=$(awk '$1 == "console" { print $2 }' "$work/wine.txt" | median)
wine_window_s=$(awk '$1 == "window" { print $2 }' "$work/wine.txt" | median)
rm -f "$work/native_T.log"

# ---- GNU parallel: the test log in parts across the cores ------------------
# One run of the filter against GNU parallel cutting the log at line ends into
# 64 MB parts, one filter each, the outputs kept in order; both must give the
# same bytes.
say "GNU parallel --pipepart against one run"
scripts/install-deps.sh parallel
filter() { "$cli" - <"$log" >"$work/filter_T.log"; }
filter_parts() { parallel --will-cite --pipepart -a "$log" --block 64M -k "$cli" - >"$work/parts_T.log"; }
filter_times=() parts_times=()
for ((i = 0; i < runs; ++i)); do
  filter_times+=("$(seconds filter)")
  parts_times+=("$(seconds filter_parts)")
done
cmp -s "$work/filter_T.log" "$work/parts_T.log" || { say "parallel --pipepart gave other bytes than one run"; exit 1; }
filter_s=$(printf '%s\n' "${filter_times[@]}" | median)
parts_s=$(printf '%s\n' "${parts_times[@]}" | median)
parts_count=$(( (log_bytes + 64 * 1024 * 1024 - 1) / (64 * 1024 * 1024) ))
rm -f "$work/filter_T.log" "$work/parts_T.log"
parallel_rows="| 8 | vantrel-cli - < test log > file, one run | $(calc "%.0f" "$filter_s * 1000") ms, $(calc "%.0f" "$log_bytes / $filter_s / 1e6") MB/s | 1 | | |
| 8 | parallel --pipepart --block 64M -k vantrel-cli -, $parts_count parts on $(nproc) cores | $(calc "%.0f" "$parts_s * 1000") ms, $(calc "%.0f" "$log_bytes / $parts_s / 1e6") MB/s | $(calc "%.2f" "$filter_s / $parts_s")× one run | | |"

# ---- The scanner alone -----------------------------------------------------
say "the scanner alone"
scan_rate() {
  build/linux/bench/scanner_benchmark "$1" --benchmark_min_time=1 --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /_median"?$/ { print $6 }'
}
scan_mixed=$(scan_rate "$log")
scan_plain=$(scan_rate "$plain")

# ---- The table -------------------------------------------------------------
mb() { calc "%.0f" "$1 / $2 / 1e6"; }
ms() { calc "%.0f" "$1 * 1000"; }
cli_ratio=$(calc "%.1f" "$cli_s / $cat_s")
babel_ratio=$(calc "%.0f" "$gpsbabel_s / $plain_s")
rss_bytes=$((rss_kb_max * 1024))
rss_over=$(calc "%.1f" "($rss_bytes - $output_bytes) / 1048576")
if [ -n "$wine_window_s" ]; then
  window_cell="$(ms "$wine_window_s") ms, $(mb "$log_bytes" "$wine_window_s") MB/s"
  window_ratio=$(calc "%.2f" "$wine_window_s / $wine_cli_s")
  window_row="| 5 | Vantrel.exe under Wine, same log | $window_cell | ${window_ratio}× vantrel-cli.exe | ≤ 1.25× | $(holds "$window_ratio <= 1.25") |"
else
  window_row="| 5 | Vantrel.exe under Wine, same log | not built yet | | ≤ 1.25× | not measured |"
fi

cat <<EOF

Vantrel benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, test log $log_bytes bytes, plain NMEA $plain_bytes bytes
Medians of $runs runs ($slow_runs for GPSBabel, Wine and memory).

| # | Measure | Figure | Ratio | Target | Holds |
|---|---|---|---|---|---|
| 1 | cat of the test log to /dev/null | $(ms "$cat_s") ms, $(mb "$log_bytes" "$cat_s") MB/s | 1 | | |
| 2 | vantrel-cli on the test log | $(ms "$cli_s") ms, $(mb "$log_bytes" "$cli_s") MB/s | ${cli_ratio}× cat | ≤ 4× | $(holds "$cli_ratio <= 4") |
| 3 | GPSBabel nmea to nmea, plain NMEA | $(ms "$gpsbabel_s") ms, $(calc "%.1f" "$plain_bytes / $gpsbabel_s / 1e6") MB/s | | | |
| 3 | vantrel-cli, same plain NMEA | $(ms "$plain_s") ms, $(mb "$plain_bytes" "$plain_s") MB/s | ${babel_ratio}× GPSBabel | ≥ 50× | $(holds "$babel_ratio >= 50") |
| 4 | vantrel-cli.exe under Wine, test log | $(ms "$wine_cli_s") ms, $(mb "$log_bytes" "$wine_cli_s") MB/s | | | |
$window_row
| 6 | peak memory of vantrel-cli (test log) | $(calc "%.1f" "$rss_bytes / 1048576") MiB for $(calc "%.1f" "$output_bytes / 1048576") MiB output | output + $rss_over MiB | ≤ + 16 MiB | $(holds "$rss_over <= 16") |
| 7 | scanner alone, test log in memory | $(calc "%.0f" "$scan_mixed / 1e6") MB/s | | | |
| 7 | scanner alone, plain NMEA in memory | $(calc "%.0f" "$scan_plain / 1e6") MB/s | | | |
$parallel_rows
EOF
