#!/usr/bin/env bash
# Packs the built programs as packaging/package.sh does for a release, then
# under Wine: installs silently into Program Files, converts a log with the
# installed program, checks that its settings go to %APPDATA%\Vantrel\ when
# the install folder cannot be written, uninstalls silently; and unpacks the
# zip into a writable folder, where the settings stay beside the program.
#   install_test.sh VANTREL_EXE VANTREL_CLI_EXE WINDOW_PROBE_EXE SOURCE_DIR
set -uo pipefail
vantrel=$(realpath "$1")
cli=$(realpath "$2")
probe=$(realpath "$3")
root=$(realpath "$4")
data=$root/tests/data
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in makensis zip unzip; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; install it with scripts/install-deps.sh (make test does)"; exit 1; }
done

work=$(mktemp -d)
name=Vantrel-test-$$-$RANDOM
win_dir="C:\\Program Files\\$name"
unix_dir=$(winepath -u "$win_dir" | tr -d '\r')
appdata=$(wine cmd /c echo %APPDATA% </dev/null | tr -d '\r')
per_user_dir=$(winepath -u "$appdata\\Vantrel" | tr -d '\r')
per_user_ini=$per_user_dir/Vantrel.ini
start_menu=$(winepath -u "$(wine cmd /c echo %ProgramData% </dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" | tr -d '\r')
shortcut=$start_menu/Vantrel.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'
cleanup() {
  chattr -i "$unix_dir" 2>/dev/null
  rm -rf "$work" "$unix_dir"
  rm -f "$per_user_ini"
  rmdir "$per_user_dir" 2>/dev/null
}
trap cleanup EXIT
installed_files=(Vantrel.exe vantrel-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)

# Converts tests/data/ac12_binary.log in a fresh folder with PROGRAM (a Wine
# path), closes its window the way the close box does, and checks the output.
convert_with() {
  local program=$1 folder=$2
  mkdir -p "$folder"
  cp "$data/ac12_binary.log" "$folder/"
  (
    cd "$folder" || exit 1
    wine "$program" ac12_binary.log &
    running=$!
    shown=$(wine "$probe" --close --timeout 60 | tr -d '\r') || { echo "FAIL: no window to close"; kill "$running"; }
    echo "$shown"
    wait "$running" || echo "FAIL: $program exit status $?"
    grep -qx "status= Made: 1 file" <<<"$shown" || echo "FAIL: $program: final status text"
  ) | tee "$work/run.log"
  grep -q '^FAIL' "$work/run.log" && failures=$((failures + 1))
  cmp -s "$folder/ac12_binary_T.log" "$data/ac12_binary.expected" || fail "$program: ac12_binary output"
}

echo "== packages"
"$root/packaging/package.sh" "$vantrel" "$cli" "$work/dist" || exit 1
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"

echo "== portable zip"
portable=$work/portable
mkdir -p "$portable"
unzip -q "$work/dist/Vantrel-2.04-win64.zip" -d "$portable" || fail "unzip"
for file in "${installed_files[@]}"; do
  [ -f "$portable/$file" ] || fail "zip lacks $file"
done
rm -f "$per_user_ini"
convert_with "$(winepath -w "$portable/Vantrel.exe" | tr -d '\r')" "$work/portable-run"
[ -f "$portable/Vantrel.ini" ] || fail "portable: no Vantrel.ini beside the program"
[ -e "$per_user_ini" ] && fail "portable: settings written to $appdata\\Vantrel"

echo "== installer into $win_dir"
# NSIS takes /D= only unquoted and last; cmd passes the line through as it stands.
setup=$(winepath -w "$work/dist/Vantrel-2.04-setup.exe" | tr -d '\r')
wine cmd /c "$setup /S /D=$win_dir" </dev/null || fail "setup.exe exit status $?"
for file in "${installed_files[@]}" Uninstall.exe; do
  [ -f "$unix_dir/$file" ] || fail "not installed: $file"
done
cmp -s "$unix_dir/Vantrel.exe" "$vantrel" || fail "installed Vantrel.exe differs from the built one"
if [ -f "$shortcut" ]; then
  # A shell link keeps its target's path as text.
  grep -aq "$name" "$shortcut" || strings -el "$shortcut" | grep -q "$name" || fail "the shortcut does not point into $win_dir"
else
  fail "no Start-menu shortcut $shortcut"
fi
wine reg query "$uninstall_key" /reg:64 /v InstallLocation </dev/null | tr -d '\r' | grep -qF "$win_dir" ||
  fail "no uninstall entry for $win_dir"

echo "== installed program, install folder unwritable"
unwritable_checked=0
if chattr +i "$unix_dir" 2>/dev/null; then
  convert_with "$win_dir\\Vantrel.exe" "$work/installed-run"
  chattr -i "$unix_dir"
  [ -f "$per_user_ini" ] || fail "no settings file in $appdata\\Vantrel"
  [ -e "$unix_dir/Vantrel.ini" ] && fail "settings file written into the install folder"
  unwritable_checked=1
else
  echo "SKIPPED: chattr +i failed on $unix_dir (needs root on ext4); the per-user settings were not checked"
fi

echo "== uninstaller"
# The uninstaller runs from a copy in the temp folder and returns at once.
wine "$win_dir\\Uninstall.exe" /S </dev/null || fail "Uninstall.exe exit status $?"
for _ in $(seq 1 300); do
  [ -e "$unix_dir" ] || break
  sleep 0.1
done
[ -e "$unix_dir" ] && fail "left in the install folder: $(ls -A "$unix_dir" | tr '\n' ' ')"
[ -e "$shortcut" ] && fail "the Start-menu shortcut is still there"
wine reg query "$uninstall_key" /reg:64 </dev/null >/dev/null 2>&1 && fail "the uninstall entry is still there"
if [ "$unwritable_checked" -eq 1 ]; then
  [ -f "$per_user_ini" ] || fail "uninstalling removed the per-user settings"
fi

[ "$failures" -gt 0 ] && exit 1
[ "$unwritable_checked" -eq 0 ] && exit 77
echo "installer and portable zip: all checks passed"
