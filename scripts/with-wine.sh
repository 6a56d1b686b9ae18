#!/usr/bin/env bash
# Runs a command with a private Xvfb display and a private Wine prefix inside
# the build tree, with the wineserver started once, and stops both afterwards.
#   scripts/with-wine.sh [--hold-desktop PROGRAM] COMMAND [ARGS...]
# --hold-desktop runs PROGRAM (tests/app/HoldDesktop.cpp) beside the command,
# so that the desktop lasts from one test process to the next.
set -euo pipefail

holder=
if [ "${1:-}" = --hold-desktop ]; then
  holder=$2
  shift 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix}
# VANTREL_WINEDEBUG, for instance +seh,+process,+loaddll, traces a run.
export WINEDEBUG=${VANTREL_WINEDEBUG:--all}
# Wine maps command lines and file names through the Unix locale: UTF-8 keeps
# names beyond ASCII intact, whatever locale the caller has.
export LC_ALL=C.UTF-8
# No debugger dialog on a crash, no desktop menus, no Mono or Gecko prompts.
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"

# Xvfb takes the first free display number itself and says which: a number
# chosen here could be taken by another session starting at the same moment,
# whose Xvfb would then serve both and, when it ended, end this session's
# windows too.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
  sleep 0.1
done
display=$(tr -dc 0-9 <"$display_file")
[ -n "$display" ] || { echo "with-wine: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
for _ in $(seq 1 100); do
  xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 || { echo "with-wine: Xvfb did not start" >&2; exit 1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # A virtual desktop draws frames and keeps exit codes.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
  wineserver -w
fi

# Windows draws the caption buttons with the Marlett symbol font; without it
# in the prefix Wine draws them as the letters "0 1 r". Debian's Wine ships
# the font (package fonts-wine) but does not put it there.
marlett=/usr/share/wine/fonts/marlett.ttf
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ ! -f "$fonts/marlett.ttf" ]; then
  [ -f "$marlett" ] || { echo "with-wine: $marlett is missing (scripts/install-deps.sh fonts-wine)" >&2; exit 1; }
  mkdir -p "$fonts"
  cp "$marlett" "$fonts/"
fi

# Start the server and its services once, so each test process starts fast
# and no helper process holds the caller's output pipe.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
# The server's end ends it too.
[ -z "$holder" ] || wine "$holder" >/dev/null 2>&1 </dev/null &

"$@"
