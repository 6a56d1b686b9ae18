#!/usr/bin/env bash
# Builds in release mode, natively and for Windows, and prints one table of
# figures measured side by side in this run, each the median of several runs.
#   bench/run.sh            (or: make bench)
# BENCH_RUNS sets the runs of the fast measurements (default 5); the slow
# ones (GPSBabel, memory, the large inputs) take BENCH_SLOW_RUNS (default 3).
# The Wine runs take BENCH_RUNS: their ratios are of runs less their start and
# end, a difference that three runs leave too uncertain.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=build/bench
runs=${BENCH_RUNS:-5}
slow_runs=${BENCH_SLOW_RUNS:-3}
log_size=$((256 * 1024 * 1024))
slice_size=$((16 * 1024 * 1024))
plain_size=$((64 * 1000 * 1000))
many_lines=10000000
mkdir -p "$work/win"
# shellcheck source=timing.sh
source bench/timing.sh

# ---- Build -----------------------------------------------------------------
scripts/install-deps.sh
scripts/install-deps.sh gpsbabel time
say "building (release, native and Windows)"
cmake --preset linux >/dev/null
cmake --build --preset linux --target vantrel-cli scanner_benchmark stream_latency >/dev/null
cmake --preset windows >/dev/null
windows_targets=(vantrel-cli)
# The window program may not be part of every checkout yet.
# Not grep -q: it would end the pipe early, and pipefail take ninja's SIGPIPE
# for a missing target.
if ninja -C build/windows -t targets all 2>/dev/null | grep '^Vantrel:' >/dev/null; then windows_targets+=(Vantrel); fi
cmake --build --preset windows --target "${windows_targets[@]}" >/dev/null
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -municode -static -DUNICODE -D_UNICODE \
  -o "$work/win/TimeUnderWine.exe" bench/TimeUnderWine.cpp

cli=build/linux/src/cli/vantrel-cli
cp build/windows/src/cli/vantrel-cli.exe "$work/win/"
# Beside its copy the window program keeps its settings file out of the build.
window_exe=build/windows/src/app/Vantrel.exe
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
# Each run writes a new output, as a first conversion does; removing the
# previous one is not part of the run.
convert() { rm -f "$2"; seconds "$cli" "$1"; }

# ---- Native: cat and vantrel-cli on the page-cached log -------------------
say "native runs on the $((log_bytes / 1000000)) MB log"
cat "$log" >/dev/null
"$cli" "$log" >/dev/null 2>&1
cat_log() { seconds cat "$log"; }
convert_log() { convert "$log" "$output"; }
native_times=$(medians_in_turns "$runs" cat_log convert_log)
read -r cat_s cli_s <<<"$native_times"
output_bytes=$(stat -c %s "$output")

# ---- Memory: the test log and ten million sentences -----------------------
# The sentences cleaned from a slice of the log: plain NMEA, repeated below.
head -c "$slice_size" "$log" >"$work/slice.log"
rm -f "$work/slice_T.log"
"$cli" "$work/slice.log" >/dev/null 2>&1
mv "$work/slice_T.log" "$work/sentences.nmea"
# LINES lines of the plain sentences, repeated as often as it takes.
repeat_lines() { # LINES OUTPUT
  [ -f "$2" ] && [ "$(wc -l <"$2")" -eq "$1" ] && return
  local each copies
  each=$(wc -l <"$work/sentences.nmea")
  copies=$(($1 / each + 1))
  # head ends the loop early on purpose.
  (
    set +o pipefail
    for ((i = 0; i < copies; ++i)); do cat "$work/sentences.nmea"; done | head -n "$1" >"$2"
  )
}
many=$work/many.nmea
say "ten million sentences"
repeat_lines "$many_lines" "$many"
many_bytes=$(stat -c %s "$many")
# Peak resident memory in KiB, the largest of the slow runs. A failed run
# ends this function's subshell, and through its caller's variable the whole
# benchmark.
peak_kib() { # INPUT OUTPUT
  local most=0 kib
  for ((i = 0; i < slow_runs; ++i)); do
    rm -f "$2"
    /usr/bin/time -f %M -o "$work/rss.txt" "$cli" "$1" >/dev/null 2>&1 || { say "failed: $cli $1"; exit 1; }
    kib=$(tail -n 1 "$work/rss.txt")
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
say "peak memory"
rss_log_kib=$(peak_kib "$log" "$output")
rss_many_kib=$(peak_kib "$many" "${many%.nmea}_T.nmea")
rm -f "${many%.nmea}_T.nmea"

# ---- GPSBabel and vantrel-cli on plain NMEA --------------------------------
# GPSBabel stops at a line that starts with 0x1A, which the real logs hold, so
# both read the plain sentences, repeated to 64 MB so that neither start-up
# decides.
plain=$work/plain.nmea
sentence_bytes=$(($(stat -c %s "$work/sentences.nmea") / $(wc -l <"$work/sentences.nmea")))
repeat_lines $((plain_size / sentence_bytes)) "$plain"
plain_bytes=$(stat -c %s "$plain")
say "plain NMEA: vantrel-cli"
plain_times=()
for ((i = 0; i < runs; ++i)); do plain_times+=("$(convert "$plain" "$work/plain_T.nmea")"); done
plain_s=$(printf '%s\n' "${plain_times[@]}" | median)
gpsbabel_s=
if command -v gpsbabel >/dev/null; then
  say "plain NMEA: GPSBabel"
  gpsbabel_times=()
  for ((i = 0; i < slow_runs; ++i)); do
    gpsbabel_times+=("$(seconds gpsbabel -i nmea -f "$plain" -o nmea -F "$work/gpsbabel.nmea")")
  done
  gpsbabel_s=$(printf '%s\n' "${gpsbabel_times[@]}" | median)
fi

# ---- 256 MiB without a sentence, against cat -------------------------------
say "256 MiB without a sentence"
zeros=$work/zeros.bin random=$work/random.bin
# Written in large pieces, as the test log is.
[ -f "$zeros" ] || head -c "$log_size" /dev/zero | dd of="$zeros" bs=16M iflag=fullblock status=none
[ -f "$random" ] || head -c "$log_size" /dev/urandom | tr '$' '#' | dd of="$random" bs=16M iflag=fullblock status=none
# Median seconds of cat and of vantrel-cli on FILE, as "CAT CLI".
cat_file() { seconds cat "$file"; }
clean_file() { seconds --or-none "$cli" "$file"; }
against_cat() {
  file=$1
  cat "$file" >/dev/null
  medians_in_turns "$runs" cat_file clean_file
}
zeros_times=$(against_cat "$zeros")
random_times=$(against_cat "$random")
read -r zeros_cat_s zeros_cli_s <<<"$zeros_times"
read -r random_cat_s random_cli_s <<<"$random_times"

# ---- Growth: 256 MB, 1 GiB and 4 GiB of the test log -----------------------
say "growth: the test log, 1 GiB and 4 GiB"
growth_inputs=()
for copies in 1 4 16; do
  big=$work/grow-$copies.log
  if [ "$copies" = 1 ]; then
    big=$log
  elif [ ! -f "$big" ] || [ "$(stat -c %s "$big")" -ne $((copies * log_bytes)) ]; then
    for ((i = 0; i < copies; ++i)); do cat "$log"; done >"$big"
  fi
  cat "$big" >/dev/null
  growth_inputs+=("$big")
done
# The sizes take turns, so that each rate comes from the same minutes of a
# host whose speed moves between them.
growth_times=()
for ((i = 0; i < slow_runs; ++i)); do
  for k in "${!growth_inputs[@]}"; do
    big=${growth_inputs[$k]}
    growth_times[k]+="$(convert "$big" "${big%.log}_T.log") "
  done
done
growth_rates=()
for k in "${!growth_inputs[@]}"; do
  big=${growth_inputs[$k]}
  [ "$big" = "$log" ] || rm -f "${big%.log}_T.log"
  growth_rates+=("$(calc "%.0f" "$(stat -c %s "$big") / $(printf '%s\n' ${growth_times[k]} | median) / 1e6")")
done

# ---- What a start and an end cost ------------------------------------------
# Timed on a log of one sentence, whatever the input: natively a millisecond;
# under Wine the loading of the program and, for the window program, the
# creation of its windows and the saving of its settings, a fixed cost that
# Windows does not have. Rows 4 and 5 compare the runs less that cost, so that
# they show the conversion.
one=$work/one.nmea
printf '$GPGGA,1*4B\r\n' >"$one"
start_times=()
for ((i = 0; i < runs; ++i)); do start_times+=("$(convert "$one" "${one%.nmea}_T.nmea")"); done
cli_start_s=$(printf '%s\n' "${start_times[@]}" | median)

# ---- Under Wine: the console tool and the window program -------------------
say "under Wine: vantrel-cli.exe and Vantrel.exe"
export WINEPREFIX=${BENCH_WINEPREFIX:-$root/build/wine-prefix-bench}
cp "$output" "$work/native_T.log"
scripts/with-wine.sh bench/run-under-wine.sh "$work" "$log" "$one" "$runs" >"$work/wine.txt"
wine_time() { awk -v label="$1" '$1 == label { print $2 }' "$work/wine.txt" | median; }
# The median of each run less the start and end timed in its own turn: the
# two share the host's minute, whose speed moves between turns.
wine_net() {
  awk -v label="$1" '$1 == label { run[++runs] = $2 } $1 == label "-start" { start[++starts] = $2 }
    END { for (i = 1; i <= runs; ++i) print run[i] - start[i] }' "$work/wine.txt" | median
}
wine_cli_s=$(wine_time console)
wine_window_s=$(wine_time window)
wine_cli_start_s=$(wine_time console-start)
wine_window_start_s=$(wine_time window-start)
wine_cli_net_s=$(wine_net console)
wine_window_net_s=$(wine_net window)
rm -f "$work/native_T.log" "$one" "${one%.nmea}_T.nmea"


# ---- GNU parallel: the test log in parts across the cores ------------------
# One run of the filter against GNU parallel cutting the log at line ends into
# 64 MB parts, one filter each, the outputs kept in order; both must give the
# same bytes.
say "GNU parallel --pipepart against one run"
scripts/install-deps.sh parallel
filter() { "$cli" - <"$log" >"$work/filter_T.log"; }
filter_parts() { parallel --will-cite --pipepart -a "$log" --block 64M -k "$cli" - >"$work/parts_T.log"; }
filter_once() { seconds filter; }
filter_parts_once() { seconds filter_parts; }
parallel_times=$(medians_in_turns "$runs" filter_once filter_parts_once)
read -r filter_s parts_s <<<"$parallel_times"
cmp -s "$work/filter_T.log" "$work/parts_T.log" || { say "parallel --pipepart gave other bytes than one run"; exit 1; }
parts_count=$(( (log_bytes + 64 * 1024 * 1024 - 1) / (64 * 1024 * 1024) ))
rm -f "$work/filter_T.log" "$work/parts_T.log"
parallel_rows="| 10 | vantrel-cli - < test log > file, one run | $(calc "%.0f" "$filter_s * 1000") ms, $(calc "%.0f" "$log_bytes / $filter_s / 1e6") MB/s | 1 | | |
| 10 | parallel --pipepart --block 64M -k vantrel-cli -, $parts_count parts on $(nproc) cores | $(calc "%.0f" "$parts_s * 1000") ms, $(calc "%.0f" "$log_bytes / $parts_s / 1e6") MB/s | $(calc "%.2f" "$filter_s / $parts_s")× one run | | |"

# ---- A live stream: how late its sentences come out ------------------------
# Each feed runs BENCH_LATENCY_SECONDS (default 10) in real time: the feeds'
# own pace, not the machine's, sets the length.
say "latency of a live stream through vantrel-cli -"
build/linux/bench/stream_latency "$cli" "${BENCH_LATENCY_SECONDS:-10}" >"$work/latency.txt"
latency_row() { # FEED LEGEND
  awk -v feed="$1" -v legend="$2" '$1 == feed {
    printf "| 11 | vantrel-cli -, a sentence'"'"'s latency: %s | worst %.0f ms, median %.0f ms (%d sentences) | | ≤ 100 ms | %s |\n",
      legend, $2, $3, $4, ($2 <= 100) ? "yes" : "**no**" }' "$work/latency.txt"
}
latency_rows="$(latency_row quiet "one sentence a second, quiet between")
$(latency_row trickle "one a second, 4 binary bytes every 20 ms")
$(latency_row saturated "9600 baud full, 10 bytes every 10 ms")"

# ---- What the account costs -----------------------------------------------
stats_rows=$(bench/stats-cost.sh "$cli" "$log" "$plain" "$runs")

# ---- The scanner alone -----------------------------------------------------
say "the scanner alone"
scan_rate() {
  build/linux/bench/scanner_benchmark "$1" --benchmark_filter='^ScanLog/plain$' --benchmark_min_time=1 --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /_median"?$/ { print $6 }'
}
scan_mixed=$(scan_rate "$log")
scan_plain=$(scan_rate "$plain")
say "the scanner alone on each path, against memchr"
path_rows="$(bench/scan-paths.sh build/linux/bench/scanner_benchmark "$log" "test log" "$runs")
$(bench/scan-paths.sh build/linux/bench/scanner_benchmark "$plain" "plain NMEA" "$runs")"

# ---- What an output costs beyond its bytes ---------------------------------
output_rows=$(bench/output-cost.sh "$cli" "$log" "$runs")

# ---- The table -------------------------------------------------------------
mb() { calc "%.0f" "$1 / $2 / 1e6"; }
ms() { calc "%.0f" "$1 * 1000"; }
mib() { calc "%.1f" "$1 / 1024"; }
cli_ratio=$(calc "%.1f" "$cli_s / $cat_s")
if [ -n "$gpsbabel_s" ]; then
  babel_ratio=$(calc "%.0f" "$gpsbabel_s / $plain_s")
  babel_row="| 3 | GPSBabel nmea to nmea, plain NMEA | $(ms "$gpsbabel_s") ms, $(calc "%.1f" "$plain_bytes / $gpsbabel_s / 1e6") MB/s | | | |"
  plain_ratio="${babel_ratio}× GPSBabel" plain_holds=$(holds "$babel_ratio >= 100")
else
  babel_row="| 3 | GPSBabel nmea to nmea, plain NMEA | not installed | | | |"
  plain_ratio="" plain_holds="not measured"
fi
# Runs less their start and end: "N ms, M MB/s; less start and end (S ms): R ms",
# R the median of each run less the start and end of its turn.
net_cell() { # SECONDS START_SECONDS NET_SECONDS
  echo "$(ms "$1") ms, $(mb "$log_bytes" "$1") MB/s; less start and end ($(ms "$2") ms): $(ms "$3") ms"
}
wine_ratio=$(calc "%.2f" "$wine_cli_net_s / ($cli_s - $cli_start_s)")
wine_whole_ratio=$(calc "%.2f" "$wine_cli_s / $cli_s")
if [ -n "$wine_window_s" ]; then
  window_ratio=$(calc "%.2f" "$wine_window_net_s / $wine_cli_net_s")
  window_whole_ratio=$(calc "%.2f" "$wine_window_s / $wine_cli_s")
  window_row="| 5 | Vantrel.exe under Wine, same log | $(net_cell "$wine_window_s" "$wine_window_start_s" "$wine_window_net_s") | ${window_ratio}× vantrel-cli.exe, each less start and end (whole runs ${window_whole_ratio}×) | ≤ 1.25× | $(holds "$window_ratio <= 1.25") |"
else
  window_row="| 5 | Vantrel.exe under Wine, same log | not built yet | | ≤ 1.25× | not measured |"
fi
zeros_ratio=$(calc "%.1f" "$zeros_cli_s / $zeros_cat_s")
random_ratio=$(calc "%.1f" "$random_cli_s / $random_cat_s")
growth_flat=$(calc "%.2f" "${growth_rates[2]} / ${growth_rates[0]}")

cat <<EOF

Vantrel benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, test log $log_bytes bytes, plain NMEA $plain_bytes bytes
Medians of $runs runs ($slow_runs for GPSBabel, memory and growth).

| # | Measure | Figure | Ratio | Target | Holds |
|---|---|---|---|---|---|
| 1 | cat of the test log to /dev/null | $(ms "$cat_s") ms, $(mb "$log_bytes" "$cat_s") MB/s | 1 | | |
| 2 | vantrel-cli on the test log | $(ms "$cli_s") ms, $(mb "$log_bytes" "$cli_s") MB/s | ${cli_ratio}× cat | ≤ 1.6× | $(holds "$cli_ratio <= 1.6") |
$babel_row
| 3 | vantrel-cli, same plain NMEA | $(ms "$plain_s") ms, $(mb "$plain_bytes" "$plain_s") MB/s | $plain_ratio | ≥ 100× | $plain_holds |
| 4 | vantrel-cli.exe under Wine, test log | $(net_cell "$wine_cli_s" "$wine_cli_start_s" "$wine_cli_net_s") | ${wine_ratio}× vantrel-cli, each less start and end (whole runs ${wine_whole_ratio}×) | ≤ 1.5× | $(holds "$wine_ratio <= 1.5") |
$window_row
| 6 | peak memory of vantrel-cli, test log | $(mib "$rss_log_kib") MiB ($(calc "%.1f" "$output_bytes / 1048576") MiB output) | | ≤ 32 MiB | $(holds "$rss_log_kib <= 32768") |
| 6 | peak memory of vantrel-cli, ten million sentences | $(mib "$rss_many_kib") MiB ($(calc "%.0f" "$many_bytes / 1e6") MB) | | ≤ 32 MiB | $(holds "$rss_many_kib <= 32768") |
| 7 | scanner alone, test log in memory | $(calc "%.0f" "$scan_mixed / 1e6") MB/s | | ≥ 5000 MB/s | $(holds "$scan_mixed >= 5e9") |
| 7 | scanner alone, plain NMEA in memory | $(calc "%.0f" "$scan_plain / 1e6") MB/s | | ≥ 5000 MB/s | $(holds "$scan_plain >= 5e9") |
$path_rows
| 8 | vantrel-cli on 256 MiB of zeros | $(ms "$zeros_cli_s") ms (cat $(ms "$zeros_cat_s") ms) | ${zeros_ratio}× cat | ≤ 2× | $(holds "$zeros_ratio <= 2") |
| 8 | vantrel-cli on 256 MiB of random bytes without "\$" | $(ms "$random_cli_s") ms (cat $(ms "$random_cat_s") ms) | ${random_ratio}× cat | ≤ 2× | $(holds "$random_ratio <= 2") |
| 9 | growth: vantrel-cli on 256 MB, 1 GiB, 4 GiB of the log | ${growth_rates[0]}, ${growth_rates[1]}, ${growth_rates[2]} MB/s | 4 GiB at ${growth_flat}× 256 MB | flat (≥ 0.8×) | $(holds "$growth_flat >= 0.8") |
$parallel_rows
$latency_rows
$stats_rows
$output_rows
EOF
