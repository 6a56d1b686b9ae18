#!/usr/bin/env bash
# Cleans a copy of the sample log with the console tool and prints the
# report lines and the output's path.
#   scripts/run-sample.sh PROGRAM SAMPLE
set -euo pipefail
program=$1
sample=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/sample
mkdir -p "$work"
cp "$sample" "$work/"
input=$work/$(basename "$sample")
"$program" "$input"
name=$(basename "$input")
stem=${name%.*}
extension=${name##*.}
[ "$stem" = "$name" ] && extension= || extension=.$extension
echo "Output: $work/${stem}_T$extension"
