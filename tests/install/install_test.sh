#!/usr/bin/env bash
# Packs the built programs as packaging/package.sh does for a release: once
# unsigned, once signed with a throwaway certificate made here, whose
# signatures are checked. Then under Wine: installs silently into Program
# Files, converts a log with the installed program, checks that its settings
# go to %APPDATA%\Vantrel\ when the install folder cannot be written; checks
# that a running Vantrel.exe or vantrel-cli.exe stops the installer and the
# uninstaller; upgrades into the same folder with the console tool put on the
# user's PATH; uninstalls silently; and unpacks the zip into a writable
# folder, where the settings stay beside the program.
#   install_test.sh VERSION_H VANTREL_EXE VANTREL_CLI_EXE WINDOW_PROBE_EXE SOURCE_DIR
set -uo pipefail
version_h=$(realpath "$1")
vantrel=$(realpath "$2")
cli=$(realpath "$3")
probe=$(realpath "$4")
root=$(realpath "$5")
data=$root/tests/data
# A maintainer's own signing set-up stays out of the test.
unset VANTREL_SIGN_PFX VANTREL_SIGN_PASSWORD VANTREL_SIGN_TIMESTAMP
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in makensis zip unzip openssl osslsigncode; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; install it with scripts/install-deps.sh (make test does)"; exit 1; }
done

# In the build tree: the throwaway certificate and its key never leave it.
work=$(mktemp -d "$PWD/install-test.XXXXXX")
version_text=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' "$version_h")
zip_name=Vantrel-$version_text-win64.zip
setup_name=Vantrel-$version_text-setup.exe
name=Vantrel-test-$$-$RANDOM
win_dir="C:\\Program Files\\$name"
unix_dir=$(winepath -u "$win_dir" | tr -d '\r')
default_dir=$(winepath -u "C:\\Program Files\\Vantrel" | tr -d '\r')
appdata=$(wine cmd /c echo %APPDATA% </dev/null | tr -d '\r')
per_user_dir=$(winepath -u "$appdata\\Vantrel" | tr -d '\r')
per_user_ini=$per_user_dir/Vantrel.ini
start_menu=$(winepath -u "$(wine cmd /c echo %ProgramData% </dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" | tr -d '\r')
shortcut=$start_menu/Vantrel.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'
[ -e "$default_dir" ] && { echo "FAIL: $default_dir exists before the test"; exit 1; }

# The user's PATH: an entry of the user's own that must survive, restored
# to what it was afterwards.
user_path() { wine reg query 'HKCU\Environment' /v Path </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }
set_user_path() { wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$1" /f </dev/null >/dev/null; }
original_path=$(user_path)
own_entry='C:\Own Tools;%USERPROFILE%\bin'
set_user_path "$own_entry"

cleanup() {
  chattr -i "$unix_dir" 2>/dev/null
  rm -rf "$work" "$unix_dir" "$default_dir"
  rm -f "$per_user_ini"
  rmdir "$per_user_dir" 2>/dev/null
  if [ -n "$original_path" ]; then
    set_user_path "$original_path"
  else
    wine reg delete 'HKCU\Environment' /v Path /f </dev/null >/dev/null 2>&1
  fi
}
trap cleanup EXIT
installed_files=(Vantrel.exe vantrel-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)

# Starts PROGRAM (a Wine path) on tests/data/ac12_binary.log in a fresh
# FOLDER and waits until its batch is done; the program goes on running.
start_converting() {
  local program=$1 folder=$2
  mkdir -p "$folder"
  cp "$data/ac12_binary.log" "$folder/"
  (cd "$folder" && exec wine "$program" ac12_binary.log) &
  running=$!
  local shown
  shown=$(wine "$probe" --timeout 60 | tr -d '\r') || fail "$program: no window"
  echo "$shown"
  grep -qx "status= Made: 1 file" <<<"$shown" || fail "$program: final status text"
}
# Closes it the way the close box does and checks the output.
finish_converting() {
  local program=$1 folder=$2
  wine "$probe" --close --timeout 60 >/dev/null || { fail "$program: no window to close"; kill "$running"; }
  wait "$running" || fail "$program exit status $?"
  cmp -s "$folder/ac12_binary_T.log" "$data/ac12_binary.expected" || fail "$program: ac12_binary output"
}
convert_with() {
  start_converting "$1" "$2"
  finish_converting "$1" "$2"
}
# NSIS takes /D= and _?= only unquoted and last; cmd passes the line through as it stands.
setup=$(winepath -w "$work/dist/$setup_name" | tr -d '\r')
run_setup() { wine cmd /c "$setup /S $*" </dev/null; }
# _?= runs the uninstaller in place and waits for it, so that its exit status
# counts; without it, it runs from a copy in the temp folder and returns at
# once. Started from its folder: cmd takes no quoted program name from Wine.
run_uninstaller_in_place() { (cd "$unix_dir" && wine cmd /c "Uninstall.exe /S _?=$win_dir" </dev/null); }
# NSIS ends with exit status 2 when the script stops it.
expect_stopped() {
  local what=$1 status
  shift
  "$@"
  status=$?
  [ "$status" -eq 2 ] || fail "$what: exit status $status, not 2"
}
installed_size_kib() {
  local bytes=0 file
  for file in "${installed_files[@]}" Uninstall.exe; do
    bytes=$((bytes + $(stat -c %s "$unix_dir/$file")))
  done
  echo $((bytes / 1024))
}
registry_value() { wine reg query "$uninstall_key" /reg:64 /v "$1" </dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

echo "== unsigned packages"
unsigned=$("$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$work/plain") ||
  fail "package.sh without a certificate"
echo "$unsigned"
[ "$(grep -c 'unsigned' <<<"$unsigned")" -eq 1 ] || fail "an unsigned release does not say so in one line"
osslsigncode verify -in "$work/plain/$setup_name" >/dev/null 2>&1 && fail "the unsigned installer carries a signature"

echo "== signed packages"
certificate=$work/signer.pem
umask 077
printf '%s' "throwaway $RANDOM$RANDOM" >"$work/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/signer.key" -out "$certificate" -days 2 \
  -subj "/CN=Vantrel test signer" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 &&
  openssl pkcs12 -export -inkey "$work/signer.key" -in "$certificate" -out "$work/signer.pfx" \
    -passout "file:$work/password" || { echo "FAIL: openssl could not make a certificate"; exit 1; }
umask 022
export VANTREL_SIGN_PFX=$work/signer.pfx
"$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$work/half" >/dev/null 2>&1 &&
  fail "a certificate without its password gave a release"
VANTREL_SIGN_PASSWORD=$(cat "$work/password")
export VANTREL_SIGN_PASSWORD
# Every osslsigncode command line is recorded: the password must not be on one.
mkdir "$work/bin"
cat >"$work/bin/osslsigncode" <<EOF
#!/bin/sh
echo "\$*" >>"$work/osslsigncode-calls"
exec "$(command -v osslsigncode)" "\$@"
EOF
chmod +x "$work/bin/osslsigncode"
signed=$(PATH=$work/bin:$PATH "$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$work/dist") || exit 1
echo "$signed"
[ "$(grep -c '^sign ' "$work/osslsigncode-calls")" -eq 4 ] || fail "not 4 programs signed: $(cat "$work/osslsigncode-calls")"
grep -qF "$VANTREL_SIGN_PASSWORD" "$work/osslsigncode-calls" && fail "the password stood on osslsigncode's command line"
grep -q unsigned <<<"$signed" && fail "a signed release says it is unsigned"
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
# A signature with SHA-256 that the throwaway certificate, as the trusted root, confirms.
verify_signature() {
  local report
  report=$(osslsigncode verify -CAfile "$certificate" -in "$1" 2>&1)
  grep -q "^Signature verification: ok" <<<"$report" && grep -q "^Message digest algorithm *: SHA256" <<<"$report" ||
    { echo "$report" | tail -5; fail "no valid SHA-256 signature on $(basename "$1")"; }
}
verify_signature "$work/dist/$setup_name"
# A timestamp server that cannot be reached fails the signing; the file stays as it was.
cp "$vantrel" "$work/timestamped.exe"
VANTREL_SIGN_TIMESTAMP=http://127.0.0.1:9/ "$root/packaging/sign.sh" "$work/timestamped.exe" >/dev/null 2>&1 &&
  fail "signing succeeded without the timestamp it was asked for"
cmp -s "$work/timestamped.exe" "$vantrel" || fail "a failed signing changed the file"
unset VANTREL_SIGN_PFX VANTREL_SIGN_PASSWORD

echo "== portable zip"
portable=$work/portable
mkdir -p "$portable"
unzip -q "$work/dist/$zip_name" -d "$portable" || fail "unzip"
for file in "${installed_files[@]}"; do
  [ -f "$portable/$file" ] || fail "zip lacks $file"
done
verify_signature "$portable/Vantrel.exe"
verify_signature "$portable/vantrel-cli.exe"
head -1 "$portable/README.txt" | grep -qF "Vantrel $version_text:" || fail "README.txt does not name version $version_text"
rm -f "$per_user_ini"
convert_with "$(winepath -w "$portable/Vantrel.exe" | tr -d '\r')" "$work/portable-run"
[ -f "$portable/Vantrel.ini" ] || fail "portable: no Vantrel.ini beside the program"
[ -e "$per_user_ini" ] && fail "portable: settings written to $appdata\\Vantrel"

echo "== installer into $win_dir"
run_setup "/D=$win_dir" || fail "setup.exe exit status $?"
for file in "${installed_files[@]}" Uninstall.exe; do
  [ -f "$unix_dir/$file" ] || fail "not installed: $file"
done
cmp -s "$unix_dir/Vantrel.exe" "$portable/Vantrel.exe" || fail "installed Vantrel.exe differs from the zip's"
verify_signature "$unix_dir/Uninstall.exe"
if [ -f "$shortcut" ]; then
  # A shell link keeps its target's path as text.
  grep -aq "$name" "$shortcut" || strings -el "$shortcut" | grep -q "$name" || fail "the shortcut does not point into $win_dir"
else
  fail "no Start-menu shortcut $shortcut"
fi
[ "$(registry_value InstallLocation)" = "$win_dir" ] || fail "no uninstall entry for $win_dir"
estimated=$(registry_value EstimatedSize)
[ -n "$estimated" ] && [ $((estimated)) -eq "$(installed_size_kib)" ] ||
  fail "EstimatedSize ${estimated:-missing}, the folder holds $(installed_size_kib) KiB"
[ "$(user_path)" = "$own_entry" ] || fail "a silent install without /ADDTOPATH changed the PATH: $(user_path)"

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

echo "== a running Vantrel.exe stops the installer and the uninstaller"
# README.txt stays deleted as long as no installer writes into the folder.
rm "$unix_dir/README.txt"
start_converting "$win_dir\\Vantrel.exe" "$work/running"
expect_stopped "setup.exe while Vantrel.exe was running" run_setup
[ -e "$unix_dir/README.txt" ] && fail "setup.exe wrote into the folder while Vantrel.exe was running"
expect_stopped "Uninstall.exe while Vantrel.exe was running" run_uninstaller_in_place
for file in Vantrel.exe vantrel-cli.exe Uninstall.exe; do
  [ -f "$unix_dir/$file" ] || fail "Uninstall.exe removed $file while Vantrel.exe was running"
done
wine reg query "$uninstall_key" /reg:64 </dev/null >/dev/null 2>&1 || fail "the uninstall entry went while Vantrel.exe was running"
finish_converting "$win_dir\\Vantrel.exe" "$work/running"
# The settings it saved on closing, into the folder that it could write.
rm -f "$unix_dir/Vantrel.ini"

echo "== a running vantrel-cli.exe stops the installer"
# A standard input whose writer never ends keeps it reading until it is
# stopped (a device such as Z:\dev\zero is refused at once).
mkfifo "$work/endless.fifo"
sleep 600 >"$work/endless.fifo" 2>/dev/null &
holder=$!
wine "$win_dir\\vantrel-cli.exe" - <"$work/endless.fifo" >"$work/endless.out" 2>&1 &
endless=$!
for _ in $(seq 1 100); do
  grep -q "File open" "$work/endless.out" && break
  sleep 0.1
done
grep -q "File open" "$work/endless.out" || fail "vantrel-cli.exe did not start on the endless input"
expect_stopped "setup.exe while vantrel-cli.exe was running" run_setup
[ -e "$unix_dir/README.txt" ] && fail "setup.exe wrote into the folder while vantrel-cli.exe was running"
kill "$endless" "$holder"
wait "$endless" "$holder"

echo "== upgrade, with the console tool on the PATH"
# A PATH longer than the installer can hold whole is left alone.
long_path="C:\\$(printf 'x%.0s' $(seq 1 1100))"
set_user_path "$long_path"
run_setup /ADDTOPATH || fail "setup.exe /ADDTOPATH with a long PATH: exit status $?"
[ "$(user_path)" = "$long_path" ] || fail "setup.exe changed a PATH too long for it"
set_user_path "$own_entry"
# Without /D= it goes into the folder of the earlier install.
run_setup /ADDTOPATH || fail "upgrade: exit status $?"
[ -f "$unix_dir/README.txt" ] || fail "the upgrade did not install into $win_dir"
[ -e "$default_dir" ] && fail "the upgrade installed into $default_dir"
[ "$(user_path)" = "$own_entry;$win_dir" ] || fail "PATH after /ADDTOPATH: $(user_path)"
run_setup /ADDTOPATH || fail "second upgrade: exit status $?"
[ "$(user_path)" = "$own_entry;$win_dir" ] || fail "PATH after a second /ADDTOPATH: $(user_path)"
# A new console finds the tool by its name.
wine cmd /c "vantrel-cli --help" </dev/null 2>/dev/null | grep -q "^Usage: vantrel-cli" || fail "a new console does not find vantrel-cli"

echo "== uninstaller"
wine "$win_dir\\Uninstall.exe" /S </dev/null || fail "Uninstall.exe exit status $?"
for _ in $(seq 1 300); do
  [ -e "$unix_dir" ] || break
  sleep 0.1
done
[ -e "$unix_dir" ] && fail "left in the install folder: $(ls -A "$unix_dir" | tr '\n' ' ')"
[ -e "$shortcut" ] && fail "the Start-menu shortcut is still there"
wine reg query "$uninstall_key" /reg:64 </dev/null >/dev/null 2>&1 && fail "the uninstall entry is still there"
[ "$(user_path)" = "$own_entry" ] || fail "PATH after uninstalling: $(user_path)"
if [ "$unwritable_checked" -eq 1 ]; then
  [ -f "$per_user_ini" ] || fail "uninstalling removed the per-user settings"
fi

[ "$failures" -gt 0 ] && exit 1
[ "$unwritable_checked" -eq 0 ] && exit 77
echo "installer and portable zip: all checks passed"
