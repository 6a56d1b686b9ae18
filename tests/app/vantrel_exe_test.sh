#!/usr/bin/env bash
# Starts the real Vantrel.exe under Wine with two logs on its command line
# (one of them with a name beyond ASCII):
# it converts both, shows its version in the caption, and on a close request
# writes its settings file beside itself. Then the other ways people start and
# end it: no arguments and the end of the session, a settings file named on
# the command line, one that cannot be settled, a second activation, and a
# close request or the end of the session during a long file.
#   vantrel_exe_test.sh VANTREL_EXE WINDOW_PROBE_EXE DATA_DIR
set -uo pipefail
exe=$1
probe=$2
data=$3
failures=0
skipped=
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Runs COMMAND (the program under Wine) while the probe drives its window with
# OPTIONS; what the probe saw is printed and left in $shown, and the status is
# the program's exit status.
drive() { # OPTIONS... -- COMMAND...
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  "$@" &
  local program=$!
  shown=$(wine "$probe" "${options[@]}" --timeout 60 | tr -d '\r')
  echo "$shown"
  wait "$program"
}

work=$(mktemp -d)
trap 'chattr -i "$work/locked" 2>/dev/null; rm -rf "$work"' EXIT
cp "$exe" "$work/Vantrel.exe"
# The second name goes beyond ASCII, as the command line hands it over.
cp "$data/ac12_binary.log" "$work/"
cp "$data/magellan-ec10.log" "$work/航跡 é.log"
cd "$work" || exit 1

drive --minimize --close -- wine Vantrel.exe ac12_binary.log "航跡 é.log" || fail "Vantrel.exe exit status $?"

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

# --- The window as people use it -------------------------------------------
# Prints the value of KEY in a settings file of either encoding.
ini_value() { iconv -f "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ' | sed 's/^fffe$/UTF-16LE/;s/^[0-9a-f]*$/CP1252/')" -t UTF-8 "$1" | tr -d '\r\357\273\277' | sed -n "s/^$2=//p"; }
shown_value() { sed -n "s/^$1=//p" <<<"$shown"; }

# The first run: the command line's files in the box, a box that takes any
# length, drops taken after the batch, and minimized at closing the position
# saved is the restored one.
grep -qx "edit=ac12_binary.log;航跡 é.log" <<<"$shown" || fail "the file-name box after the command line"
[ "$(shown_value limit)" -gt 32767 ] || fail "the file-name box is limited to $(shown_value limit) characters"
grep -qx "accepts-drops=yes" <<<"$shown" || fail "no drops accepted after the first activation"
grep -qx "minimized=yes" <<<"$shown" || fail "the window did not minimize"
IFS=, read -r left top _ <<<"$(shown_value main)"
[ "$(ini_value Vantrel.ini MainLeft)" = "$left" ] && [ "$(ini_value Vantrel.ini MainTop)" = "$top" ] ||
  fail "minimized, saved $(ini_value Vantrel.ini MainLeft),$(ini_value Vantrel.ini MainTop) instead of $left,$top"

# No arguments: the settings are loaded (the stored position), nothing is
# converted; a log-off saves the settings (InitialDir was not in the file).
mkdir plain
cp "$exe" plain/Vantrel.exe
printf '[Option]\r\nPostfix=_N\r\nMainTop=120\r\nMainLeft=100\r\n' >plain/Vantrel.ini
drive --any-status --query-end-session -- env -C plain wine Vantrel.exe
[[ "$(shown_value main)" == 100,120,* ]] || fail "no arguments: the stored position was not loaded"
grep -qx "edit=" <<<"$shown" || fail "no arguments: the file-name box is not empty"
grep -qx "status=" <<<"$shown" || fail "no arguments: something was converted"
grep -qx "endsession=1" <<<"$shown" || fail "the session may not end"
grep -q "^InitialDir=" < <(iconv -f CP1252 -t UTF-8 plain/Vantrel.ini | tr -d '\r') ||
  fail "the end of the session did not save the settings"

# A settings file named relatively with one log: it is the settings file in
# use (its postfix, and the save at Exit goes there). A second activation
# neither converts again nor loads the settings again.
mkdir named
cp "$exe" named/Vantrel.exe
cp "$data/ac12_binary.log" named/one.log
printf '[Option]\r\nPostfix=_O\r\n' >named/other.ini
drive --activate-again --exit -- env -C named wine Vantrel.exe other.ini one.log ||
  fail "Vantrel.exe with a settings file: exit status $?"
grep -qx "status= Made: 1 file" <<<"$shown" || fail "one log: final status text"
grep -qx "edit=one.log" <<<"$shown" || fail "one log: the file-name box"
cmp -s named/one_O.log "$data/ac12_binary.expected" || fail "the postfix of the settings file named on the command line"
grep -qx "reactivated=yes" <<<"$shown" || fail "the probe could not activate the window again"
grep -qx "status-after=probe" <<<"$shown" || fail "a second activation converted again"
[[ "$(shown_value main-after)" == 50,60,* ]] || fail "a second activation loaded the settings again"
[ "$(ini_value named/other.ini MainLeft)" = 50 ] || fail "Exit did not save into the settings file named on the command line"
[ ! -e named/Vantrel.ini ] || fail "the settings file beside the program was used"

# A settings file named on the command line that cannot be settled: the error
# box, then the file settled at start-up is loaded (its postfix converts).
mkdir failing
cp "$exe" failing/Vantrel.exe
cp "$data/ac12_binary.log" failing/one.log
printf '[Option]\r\nPostfix=_S\r\n' >failing/Vantrel.ini
echo "a file, not a folder" >appdata
appdata=$(winepath -w "$work/appdata")
drive --dismiss-error --close -- env -C failing wine cmd /c "set APPDATA=$appdata&& Vantrel.exe missing\x.ini one.log" ||
  fail "Vantrel.exe with an unsettled settings file: exit status $?"
grep -qxF "error=Cannot create : $appdata\Vantrel\." <<<"$shown" || fail "unsettled settings file: error box text"
grep -qx "accepts-drops-before=no" <<<"$shown" || fail "drops accepted before the command line was read"
cmp -s failing/one_S.log "$data/ac12_binary.expected" || fail "the settled settings file was not loaded"

# A close request during a long file, in each of its three ways: the settings
# are saved, the window stays and the batch goes on, a second request changes
# nothing, and Esc then stops the batch: the file being read gets no output
# and its earlier output stays byte for byte, the earlier file's output is
# whole, no later file is converted, and the program ends. A sparse terabyte
# of zeros after a log is a file no test could read to its end.
mkdir closing
cp "$exe" closing/Vantrel.exe
cp "$data/ac12_binary.log" closing/first.log
cp "$data/ac12_binary.log" closing/long.log
truncate -s 1T closing/long.log
cp "$data/ac12_binary.log" closing/last.log
printf 'an earlier output\r\n' >closing/long_T.log
cp closing/long_T.log earlier-output
for way in --close --exit --alt-f4; do
  rm -f closing/first_T.log closing/Vantrel.ini
  drive --while-reading long.log "$way" -- env -C closing wine Vantrel.exe first.log long.log last.log ||
    fail "$way during a long file: exit status $?"
  grep -qx "stayed=yes" <<<"$shown" || fail "$way during a long file: the program did not wait for the batch"
  grep -qx "stayed-again=yes" <<<"$shown" || fail "$way during a long file: a second request ended the program"
  grep -qx "ended=yes" <<<"$shown" || fail "$way during a long file: Esc did not end the program"
  cmp -s closing/first_T.log "$data/ac12_binary.expected" || fail "$way: the output of the file before"
  cmp -s closing/long_T.log earlier-output || fail "$way: the earlier output of the file being read changed"
  [ ! -e closing/last_T.log ] || fail "$way: the batch went on to the next file"
  [ -n "$(ini_value closing/Vantrel.ini MainLeft)" ] || fail "$way: the settings were not saved"
done

# The end of the session during a long file: the query saves the settings;
# once WM_ENDSESSION has returned Windows may end the program at once (the
# probe does), and no temporary is left and the earlier output is whole.
rm -f closing/first_T.log closing/Vantrel.ini
drive --while-reading long.log --query-end-session -- env -C closing wine Vantrel.exe first.log long.log last.log
grep -qx "endsession=1" <<<"$shown" || fail "log-off during a long file: the session may not end"
cmp -s closing/long_T.log earlier-output || fail "log-off: the earlier output of the file being read changed"
[ -z "$(find closing -name '~vantrel-*')" ] || fail "log-off: left behind: $(find closing -name '~vantrel-*')"
[ -n "$(ini_value closing/Vantrel.ini MainLeft)" ] || fail "log-off: the settings were not saved"
# A log-off that another program refused: the batch goes on to its end.
printf '$GPGGA,1*4B\r\n' >closing/gap.log
truncate -s 4G closing/gap.log
printf '\r\n$GPGGA,2*48\r\n' >>closing/gap.log
drive --while-reading gap.log --cancel-end-session --close -- env -C closing wine Vantrel.exe gap.log
grep -qx "endsession=1" <<<"$shown" || fail "cancelled log-off: the session may not end"
grep -qx "status-after= Made: 1 file" <<<"$shown" || fail "cancelled log-off: the batch did not go on to its end"
[ "$(cat closing/gap_T.log)" = "$(printf '$GPGGA,1*4B\r\n$GPGGA,2*48\r\n')" ] || fail "cancelled log-off: the output"
rm -f closing/gap.log

# The manifest Windows reads from the program: well-formed XML (Windows
# refuses to start a program whose manifest is not), not DPI-aware, with GDI
# scaling. Only Windows acts on the two settings.
manifest=$(LC_ALL=C grep -aPzo '(?s)<\?xml.*?</assembly>' Vantrel.exe | tr -d '\0')
setting() { xmllint --xpath "string(//*[local-name()='$1'])" - <<<"$manifest" 2>/dev/null; }
xmllint --noout - <<<"$manifest" 2>/dev/null || fail "the program's manifest is no well-formed XML"
[ "$(setting dpiAware)" = false ] || fail "the manifest does not say dpiAware false"
[ "$(setting gdiScaling)" = true ] || fail "the manifest does not ask for GDI scaling"
# ----------------------------------------------------------------------------

# A settings file that can be placed nowhere: the program's folder cannot be
# written (immutable) and no per-user folder can be made below a regular file.
# The error box comes first, then the window opens all the same.
mkdir locked
cp "$exe" locked/Vantrel.exe
cp "$data/ac12_binary.log" beside-locked.log
if chattr +i locked 2>/dev/null; then
  appdata=$(winepath -w "$work/appdata")
  # With a log on the command line: after the error box it is converted with
  # the default postfix.
  drive --dismiss-error --any-status --close -- wine cmd /c "set APPDATA=$appdata&& locked\Vantrel.exe beside-locked.log" ||
    fail "Vantrel.exe without a settings file: exit status $?"
  chattr -i locked
  grep -qxF "error=Cannot create : $appdata\\Vantrel\\." <<<"$shown" || fail "error box text"
  grep -qx "caption=Vantrel  Ver2.04" <<<"$shown" || fail "the window did not open after the error box"
  grep -qx "accepts-drops-before=no" <<<"$shown" || fail "drops accepted before the first activation"
  grep -qx "status= Made: 1 file" <<<"$shown" || fail "the command line's log was not converted after the error box"
  cmp -s beside-locked_T.log "$data/ac12_binary.expected" || fail "the command line's log was not converted after the error box"
  [ ! -e locked/Vantrel.ini ] || fail "a settings file was written although none could be settled"
else
  echo "SKIPPED: the unwritable program folder (chattr +i is not available here)"
  skipped=1
fi

# 77, a skip, when every check that ran passed but some could not run.
[ "$failures" -gt 0 ] && exit 1
[ -n "$skipped" ] && exit 77
echo "Vantrel.exe end to end: all checks passed"
