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
skipped=
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'chattr -i "$work/locked" 2>/dev/null; rm -rf "$work"' EXIT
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

# A settings file that can be placed nowhere: the program's folder cannot be
# written (immutable) and no per-user folder can be made below a regular file.
# The error box comes first, then the window opens all the same.
mkdir locked
cp "$exe" locked/Vantrel.exe
echo "a file, not a folder" >appdata
if chattr +i locked 2>/dev/null; then
  appdata=$(winepath -w "$work/appdata")
  wine cmd /c "set APPDATA=$appdata&& locked\Vantrel.exe" &
  program=$!
  shown=$(wine "$probe" --dismiss-error --close --timeout 60 | tr -d '\r')
  echo "$shown"
  wait "$program" || fail "Vantrel.exe without a settings file: exit status $?"
  chattr -i locked
  grep -qxF "error=Cannot create : $appdata\\Vantrel\\." <<<"$shown" || fail "error box text"
  grep -qx "caption=Vantrel  Ver2.04" <<<"$shown" || fail "the window did not open after the error box"
  [ ! -e locked/Vantrel.ini ] || fail "a settings file was written although none could be settled"
else
  echo "SKIPPED: the unwritable program folder (chattr +i is not available here)"
  skipped=1
fi

# 77, a skip, when every check that ran passed but some could not run.
[ "$failures" -gt 0 ] && exit 1
[ -n "$skipped" ] && exit 77
echo "Vantrel.exe end to end: all checks passed"
