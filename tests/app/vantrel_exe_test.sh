#!/usr/bin/env bash
# Starts the real Vantrel.exe under Wine with two logs on its command line
# (one of them with a name beyond ASCII):
# it converts both, shows its version in the caption, and on a close request
# writes its settings file beside itself.
#   vantrel_exe_test.sh VANTREL_EXE WINDOW_PROBE_EXE DATA_DIR
set -uo pipefail
exe=$1
probe=$2
data=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/Vantrel.exe"
# The second name goes beyond ASCII, as the command line hands it over.
cp "$data/ac12_binary.log" "$work/"
cp "$data/magellan-ec10.log" "$work/航跡 é.log"
cd "$work" || exit 1

wine Vantrel.exe ac12_binary.log "航跡 é.log" &
program=$!
shown=$(wine "$probe" --close --timeout 60 | tr -d '\r')
echo "$shown"
wait "$program" || fail "Vantrel.exe exit status $?"

grep -qx "caption=Vantrel  Ver2.04" <<<"$shown" || fail "caption"
grep -qx "status= Made: 2 files" <<<"$shown" || fail "final status text"
cmp -s ac12_binary_T.log "$data/ac12_binary.expected" || fail "ac12_binary output"
cmp -s "航跡 é_T.log" "$data/magellan-ec10.expected" || fail "output of the non-ASCII name"
if [ -f Vantrel.ini ]; then
  # UTF-16LE with its mark, the section and the four keys.
  [ "$(head -c 2 Vantrel.ini | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "settings file has no UTF-16LE mark"
  text=$(iconv -f UTF-16LE -t UTF-8 Vantrel.ini | tr -d '\r\357\273\277')
  for line in "[Option]" "Postfix=_T" "InitialDir=" "MainTop=" "MainLeft="; do
    grep -q "^${line//[/\\[}" <<<"$text" || fail "settings file lacks $line"
  done
else
  fail "no settings file beside the program"
fi

[ "$failures" -eq 0 ] && echo "Vantrel.exe end to end: all checks passed"
exit $((failures > 0))
