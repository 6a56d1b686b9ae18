#!/usr/bin/env bash
# Rows 13 and 14 of the benchmark: what an output costs beyond its bytes.
# 13: vantrel-cli replacing an earlier output against making a new one, on
# the test log, in turns. 14: a batch of 1,000 logs of 100 KB (a folder of
# daily logs) against the same bytes as one log, in turns, each run making
# new outputs. Prints the rows of the table.
#   bench/output-cost.sh CLI TEST_LOG RUNS
# run.sh calls it with its inputs; the small logs are made once, in
# build/bench/batch/.
set -euo pipefail
export LC_ALL=C
cli=$1 log=$2 runs=$3
cd "$(dirname "$0")/.."
# shellcheck source=timing.sh
source bench/timing.sh
output=${log%.*}_T.${log##*.}

say "a replaced output against a new one"
# A new output, its removal outside the time; then one written over it.
new() { rm -f "$output"; seconds "$cli" "$log"; }
replaced() { seconds "$cli" "$log"; }
"$cli" "$log" >/dev/null 2>&1
times=$(medians_in_turns "$runs" new replaced)
read -r new_s replaced_s <<<"$times"
rm -f "$output"
ratio=$(calc "%.2f" "$replaced_s / $new_s")
echo "| 13 | vantrel-cli replacing an earlier output, test log | $(calc "%.0f" "$replaced_s * 1000") ms (new: $(calc "%.0f" "$new_s * 1000") ms) | ${ratio}× new | ≤ 1.2× | $(holds "$ratio <= 1.2") |"

say "1,000 logs of 100 KB against one log of the same bytes"
batch=build/bench/batch
small_count=1000 small_size=100000
if [ "$(find "$batch/many" -name 'day???.log' 2>/dev/null | wc -l)" -ne "$small_count" ] ||
  [ "$(stat -c %s "$batch/one.log" 2>/dev/null)" != $((small_count * small_size)) ]; then
  rm -rf "$batch" && mkdir -p "$batch/many"
  head -c $((small_count * small_size)) "$log" >"$batch/one.log"
  split -b "$small_size" -d -a 3 --additional-suffix=.log "$batch/one.log" "$batch/many/day"
fi
small=("$batch"/many/day???.log)
cat "$batch/one.log" "${small[@]}" >/dev/null
# Some of the small logs hold no sentence, which is exit status 1.
one() { rm -f "$batch/one_T.log"; seconds "$cli" "$batch/one.log"; }
many() { rm -f "$batch"/many/*_T.log; seconds --or-none "$cli" "${small[@]}"; }
times=$(medians_in_turns "$runs" one many)
read -r one_s many_s <<<"$times"
ratio=$(calc "%.2f" "$many_s / $one_s")
echo "| 14 | vantrel-cli on 1,000 logs of 100 KB, one batch | $(calc "%.0f" "$many_s * 1000") ms (the same bytes as one log: $(calc "%.0f" "$one_s * 1000") ms) | ${ratio}× one log | ≤ 2× | $(holds "$ratio <= 2") |"
