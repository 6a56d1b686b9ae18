#!/usr/bin/env bash
# Takes the README's screenshots under a private Xvfb: the main window and
# the report window after a batch whose second file fails.
#   scripts/screenshots.sh BUILD_DIR   (writes docs/main-window.png, docs/report-window.png)
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/src/app/Vantrel.exe" "$root/samples/ublox-zed-f9t-ubx_nmea_l5.log" "$work/"
cd "$work"

"$root/scripts/with-wine.sh" bash -c '
  wine Vantrel.exe ublox-zed-f9t-ubx_nmea_l5.log missing.nmea &
  program=$!
  wine "$1" --report-below --timeout 120 | tr -d "\r" >probe.txt
  import -window root screen.png
  wine "$1" --close --timeout 10 >/dev/null
  wait "$program"
' screenshots "$build/tests/app/window-probe.exe"

crop() {  # name=L,T,R,B from the probe -> a cropped PNG
  local rect
  rect=$(sed -n "s/^$1=//p" probe.txt)
  IFS=, read -r left top right bottom <<<"$rect"
  convert screen.png -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$2"
}
mkdir -p "$root/docs"
crop main "$root/docs/main-window.png"
crop report "$root/docs/report-window.png"
echo "Wrote $root/docs/main-window.png and $root/docs/report-window.png"
