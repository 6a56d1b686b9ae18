#!/usr/bin/env bash
# Starts the window program on a copy of the sample log, under Wine.
# With a display it stays open for you; without one it runs on a private
# Xvfb, waits until the batch is done, saves a screenshot, closes the window
# and prints the output's and the screenshot's paths.
#   scripts/run-window.sh BUILD_DIR SAMPLE
set -euo pipefail
build=$(cd "$1" && pwd)
sample=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/sample
mkdir -p "$work"
cp "$build/src/app/Vantrel.exe" "$work/"
cp "$sample" "$work/"
name=$(basename "$sample")
cd "$work"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix} WINEDEBUG=-all
  wine Vantrel.exe "$name"
  exit
fi

"$root/scripts/with-wine.sh" bash -c '
  wine Vantrel.exe "$1" &
  program=$!
  wine "$2" --timeout 120 | tr -d "\r" >probe.txt
  import -window root screenshot.png
  wine "$2" --close --timeout 10 >/dev/null
  wait "$program"
' run-window "$name" "$build/tests/app/window-probe.exe"
sed -n 's/^status=/Status:/p' probe.txt
echo "Output: $work/${name%.*}_T.${name##*.}"
echo "Screenshot: $work/screenshot.png"
