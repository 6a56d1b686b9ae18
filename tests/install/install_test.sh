#!/usr/bin/env bash
# Packs the built programs as packaging/package.sh does for a release: once
# unsigned, once signed with a throwaway certificate made here, whose
# signatures are checked, those of the plug-ins the installer and the
# uninstaller unpack included; checks that README.txt is README.md's part for
# users and names every option of vantrel-cli. Then under Wine: installs
# silently into Program Files, converts a log with the installed program,
# checks that its settings go to %APPDATA%\Vantrel\ when the install folder
# cannot be written and that the shortcuts start it in the user's Documents;
# checks that a running Vantrel.exe or vantrel-cli.exe stops the installer
# and the uninstaller, and so does a running-program check whose plug-in
# cannot be loaded (which says so); upgrades into the same folder with the
# console tool put on the system PATH, announced to the other programs'
# windows, and Vantrel in the Send to menu, and once more keeping both as the
# earlier install recorded, and through the components page with the PATH
# unticked, which takes it out; uninstalls silently, leaving the user's PATH and
# per-user settings alone; installs and uninstalls with a system PATH of
# 4,000 characters, which ends byte for byte as it was; installs and
# uninstalls once more with the folder on the PATH already, which both leave
# there; and
# unpacks the zip into a writable folder, where the settings stay beside the
# program.
#   install_test.sh VERSION_H VANTREL_EXE VANTREL_CLI_EXE VANTREL_PATH_EXE WINDOW_PROBE_EXE
#                   MESSAGE_BOX_PROBE_EXE COMPONENTS_PROBE_EXE SETTING_CHANGE_LISTENER_EXE
#                   UNLOADABLE_PLUGIN_DLL SOURCE_DIR
set -uo pipefail
version_h=$(realpath "$1")
vantrel=$(realpath "$2")
cli=$(realpath "$3")
path_tool=$(realpath "$4")
probe=$(realpath "$5")
message_box_probe=$(realpath "$6")
components_probe=$(realpath "$7")
setting_change_listener=$(realpath "$8")
unloadable_plugin=$(realpath "$9")
root=$(realpath "${10}")
here=$root/tests/install
data=$root/tests/data
# A maintainer's own signing set-up stays out of the test.
unset VANTREL_SIGN_PFX VANTREL_SIGN_PASSWORD VANTREL_SIGN_TIMESTAMP
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in makensis zip unzip openssl osslsigncode xz; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; install it with scripts/install-deps.sh (make test does)"; exit 1; }
done

# In the build tree: the throwaway certificate and its key never leave it.
work=$(mktemp -d "$PWD/install-test.XXXXXX")
version_text=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' "$version_h")
file_version=$(sed -n 's/^#define VANTREL_FILE_VERSION_TEXT "\(.*\)"$/\1/p' "$version_h")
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
send_to_shortcut=$(winepath -u "$appdata\\Microsoft\\Windows\\SendTo" | tr -d '\r')/Vantrel.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'
[ -e "$default_dir" ] && { echo "FAIL: $default_dir exists before the test"; exit 1; }

# The system's PATH, which the installer changes, gets entries of the
# machine's own that must survive; the user's PATH, which it must leave
# alone, one of the user's. Both are restored afterwards.
path_value() { wine reg query "$1" /v Path </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//ip'; }
set_path_value() { wine reg add "$1" /v Path /t REG_EXPAND_SZ /d "$2" /f </dev/null >/dev/null; }
system_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
system_path() { path_value "$system_key"; }
set_system_path() { set_path_value "$system_key" "$1"; }
user_path() { path_value 'HKCU\Environment'; }
original_system_path=$(system_path)
original_user_path=$(user_path)
[ -n "$original_system_path" ] || { echo "FAIL: the Wine prefix has no system PATH"; exit 1; }
machine_path="$original_system_path;C:\Own Tools;%ProgramFiles%\Other"
set_system_path "$machine_path"
user_entry='%USERPROFILE%\bin'
set_path_value 'HKCU\Environment' "$user_entry"

cleanup() {
  chattr -i "$unix_dir" 2>/dev/null
  rm -rf "$work" "$unix_dir" "$default_dir"
  rm -f "$per_user_ini" "$send_to_shortcut"
  rmdir "$per_user_dir" 2>/dev/null
  set_system_path "$original_system_path"
  if [ -n "$original_user_path" ]; then
    set_path_value 'HKCU\Environment' "$original_user_path"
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
# LINK starts the installed Vantrel.exe in each user's own Documents (the
# link keeps both as text, UTF-16 or not).
check_shortcut() {
  local link=$1 what=$2 texts
  [ -f "$link" ] || { fail "no $what $link"; return; }
  texts=$(strings -el "$link"; strings -a "$link")
  grep -qF "$name\Vantrel.exe" <<<"$texts" || fail "the $what does not start $win_dir\Vantrel.exe"
  grep -qxF '%USERPROFILE%\Documents' <<<"$texts" || fail "the $what does not start in the user's Documents: $(tr '\n' ' ' <<<"$texts")"
}
# The uninstaller returns at once and goes on from a copy of itself.
uninstall_and_wait() {
  wine "$win_dir\Uninstall.exe" /S </dev/null || fail "Uninstall.exe exit status $?"
  for _ in $(seq 1 300); do
    [ -e "$unix_dir" ] || break
    sleep 0.1
  done
  [ -e "$unix_dir" ] && fail "left in the install folder: $(ls -A "$unix_dir" | tr '\n' ' ')"
}
# Runs COMMAND... with its exit status while a window of another program
# listens: it must tell every top-level window that the environment changed.
announcing() {
  local listening=$work/listening.out listener status
  wine "$setting_change_listener" --timeout 30 </dev/null >"$listening" &
  listener=$!
  for _ in $(seq 1 100); do
    grep -q ready "$listening" && break
    sleep 0.1
  done
  "$@"
  status=$?
  wait "$listener" || fail "$* did not announce the changed environment: $(tr -d '\r' <"$listening" | tr '\n' ' ')"
  return "$status"
}
registry_value() { wine reg query "$uninstall_key" /reg:64 /v "$1" </dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

echo "== unsigned packages"
unsigned=$("$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$path_tool" "$work/plain") ||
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
"$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$path_tool" "$work/half" >/dev/null 2>&1 &&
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
signed=$(PATH=$work/bin:$PATH "$root/packaging/package.sh" "$version_h" "$vantrel" "$cli" "$path_tool" "$work/dist") || exit 1
echo "$signed"
# The two programs, the installer's PATH helper, the uninstaller, the
# installer and each of NSIS's plug-ins.
nsis_plugins=$(makensis -HDRINFO | tr ' ,' '\n\n' | sed -n 's/^NSISDIR=//p')/Plugins/amd64-unicode
to_sign=$((5 + $(ls "$nsis_plugins"/*.dll | wc -l)))
[ "$(grep -c '^sign ' "$work/osslsigncode-calls")" -eq "$to_sign" ] || fail "not $to_sign files signed: $(cat "$work/osslsigncode-calls")"
grep -qF "$VANTREL_SIGN_PASSWORD" "$work/osslsigncode-calls" && fail "the password stood on osslsigncode's command line"
grep -q unsigned <<<"$signed" && fail "a signed release says it is unsigned"
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
# A signature with SHA-256 that the throwaway certificate, as the trusted root,
# confirms, on FILE, which the failure names as NAME.
verify_signature() {
  local report
  report=$(osslsigncode verify -CAfile "$certificate" -in "$1" 2>&1)
  grep -q "^Signature verification: ok" <<<"$report" && grep -q "^Message digest algorithm *: SHA256" <<<"$report" ||
    { echo "$report" | tail -5; fail "no valid SHA-256 signature on ${2:-$(basename "$1")}"; }
}
# Every program and plug-in that an installer or uninstaller carries is
# signed, the System plug-in that the running-program check loads among them.
verify_carried_signatures() {
  local exe=$1 unpacked=$work/unpacked-$(basename "$1") carried plugin=0
  bash "$here/unpack_nsis_programs.sh" "$exe" "$unpacked" || { fail "could not unpack $(basename "$exe")"; return; }
  for carried in "$unpacked"/*.bin; do
    [ -e "$carried" ] || continue
    verify_signature "$carried" "$(basename "$exe")'s program $(basename "$carried")"
    grep -aq 'System\.dll' "$carried" && plugin=1
  done
  [ "$plugin" -eq 1 ] || fail "$(basename "$exe") carries no System plug-in"
}
verify_signature "$work/dist/$setup_name"
verify_carried_signatures "$work/dist/$setup_name"
# A timestamp server that cannot be reached fails the signing; the file stays as it was.
cp "$vantrel" "$work/timestamped.exe"
VANTREL_SIGN_TIMESTAMP=http://127.0.0.1:9/ "$root/packaging/sign.sh" "$work/timestamped.exe" >/dev/null 2>&1 &&
  fail "signing succeeded without the timestamp it was asked for"
cmp -s "$work/timestamped.exe" "$vantrel" || fail "a failed signing changed the file"
# A signed release whose System plug-in Windows refuses to load, for the
# running-program check below; its stage is that of the signed release.
mkdir "$work/unloadable-plugins" "$work/blocked-stage"
cp "$unloadable_plugin" "$work/unloadable-plugins/System.dll"
unzip -q "$work/dist/$zip_name" -d "$work/blocked-stage"
cp "$path_tool" "$work/blocked-stage/vantrel-path.exe"
makensis -V2 -DSTAGE_DIR="$work/blocked-stage" -DOUT_FILE="$work/blocked-setup.exe" -DVERSION_TEXT="$version_text" \
  -DFILE_VERSION="$file_version" -DSIGN_COMMAND="$root/packaging/sign.sh" -DPLUGIN_DIR="$work/unloadable-plugins" \
  "$root/packaging/Vantrel.nsi" >/dev/null || fail "makensis with an unloadable plug-in"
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
head -1 "$portable/README.txt" | grep -qxF "Vantrel $version_text" || fail "README.txt does not name version $version_text"
"$root/packaging/readme-text.sh" "$root/README.md" "$version_text" | cmp -s - "$portable/README.txt" ||
  fail "README.txt is not README.md's part for users"
# Each option that vantrel-cli --help lists, in the tool's own words.
options=$(wine "$portable/vantrel-cli.exe" --help </dev/null 2>/dev/null | tr -d '\r' | grep -oE '^ +-[^ ].*' | grep -oE '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u)
[ -n "$options" ] || fail "vantrel-cli --help lists no options"
for option in $options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$portable/README.txt" || fail "README.txt does not name $option"
done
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
verify_carried_signatures "$unix_dir/Uninstall.exe"
check_shortcut "$shortcut" "Start-menu shortcut"
# Started through it, as the Start menu does, it runs in the Documents folder.
documents=$(winepath -u "$(wine cmd /c echo %USERPROFILE% </dev/null | tr -d '\r')\\Documents" | tr -d '\r')
wine start "$(winepath -w "$shortcut" | tr -d '\r')" </dev/null
if wine "$probe" --any-status --timeout 60 >/dev/null; then
  started=$(pgrep -f -- "$name\\\\Vantrel\\.exe" | head -1)
  [ -n "$started" ] && [ "$(readlink -f "/proc/$started/cwd")" = "$(readlink -f "$documents")" ] ||
    fail "started through the Start-menu shortcut, Vantrel.exe runs in $(readlink -f "/proc/$started/cwd"), not in $documents"
  wine "$probe" --any-status --close --timeout 60 >/dev/null || fail "no window to close"
  for _ in $(seq 1 100); do
    kill -0 "$started" 2>/dev/null || break
    sleep 0.1
  done
else
  fail "the Start-menu shortcut started no Vantrel.exe"
fi
# The settings it saved on closing, into the folder that it could write.
rm -f "$unix_dir/Vantrel.ini"
[ -e "$send_to_shortcut" ] && fail "a silent install without /SENDTO added Vantrel to Send to"
[ "$(registry_value InstallLocation)" = "$win_dir" ] || fail "no uninstall entry for $win_dir"
estimated=$(registry_value EstimatedSize)
[ -n "$estimated" ] && [ $((estimated)) -eq "$(installed_size_kib)" ] ||
  fail "EstimatedSize ${estimated:-missing}, the folder holds $(installed_size_kib) KiB"
[ "$(system_path)" = "$machine_path" ] || fail "a silent install without /ADDTOPATH changed the PATH: $(system_path)"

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
# It saved its settings on closing into the folder, which it could write;
# the uninstaller takes them away with the folder.
[ -f "$unix_dir/Vantrel.ini" ] || fail "Vantrel.exe saved no Vantrel.ini into the writable install folder"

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

echo "== a running-program check that cannot run stops the installer and the uninstaller"
# Nothing runs: a check that read its failure as "not running" would go on.
blocked_dir=$unix_dir-blocked
expect_stopped "setup.exe whose check cannot run" \
  wine cmd /c "$(winepath -w "$work/blocked-setup.exe" | tr -d '\r') /S /D=$win_dir-blocked" </dev/null
[ -e "$blocked_dir" ] && { fail "setup.exe whose check cannot run installed into $blocked_dir"; rm -rf "$blocked_dir"; }
bash "$here/unpack_nsis_programs.sh" "$work/blocked-setup.exe" "$work/blocked-unpacked" || fail "could not unpack blocked-setup.exe"
blocked_uninstaller=$(grep -laF NullsoftInst "$work"/blocked-unpacked/*.bin | head -1)
if [ -n "$blocked_uninstaller" ]; then
  cp "$blocked_uninstaller" "$unix_dir/Uninstall-blocked.exe"
  # Shown, it says so and offers Retry, which checks again, and Cancel.
  (cd "$unix_dir" && wine cmd /c "Uninstall-blocked.exe _?=$win_dir" </dev/null) &
  shown_by=$!
  box=$(wine "$message_box_probe" --timeout 60 | tr -d '\r') || {
    fail "Uninstall.exe whose check cannot run: no message box ($box)"
    wine taskkill /f /im Uninstall-blocked.exe </dev/null >/dev/null 2>&1
  }
  wait "$shown_by"
  echo "$box"
  could_not_check="Could not check whether Vantrel is running. Close Vantrel and every vantrel-cli, then press Retry."
  grep -qxF "text=$could_not_check" <<<"$box" && grep -qxF "text-after-retry=$could_not_check" <<<"$box" ||
    fail "Uninstall.exe whose check cannot run does not say so"
  grep -qxE "buttons=&?Retry &?Cancel" <<<"$box" || fail "Uninstall.exe whose check cannot run offers no Retry and Cancel"
  (cd "$unix_dir" && wine cmd /c "Uninstall-blocked.exe /S _?=$win_dir" </dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "Uninstall.exe whose check cannot run: exit status $status, not 2"
  rm "$unix_dir/Uninstall-blocked.exe"
  for file in Vantrel.exe vantrel-cli.exe Uninstall.exe; do
    [ -f "$unix_dir/$file" ] || fail "Uninstall.exe whose check cannot run removed $file"
  done
else
  fail "blocked-setup.exe carries no uninstaller"
fi

echo "== upgrade, with the console tool on the system PATH and Vantrel in Send to"
path_type() { wine reg query "$system_key" /v Path </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *\(REG_[A-Z_]*\).*/\1/ip'; }
# Without /D= it goes into the folder of the earlier install.
announcing run_setup /ADDTOPATH /SENDTO || fail "upgrade: exit status $?"
[ -f "$unix_dir/README.txt" ] || fail "the upgrade did not install into $win_dir"
[ -e "$default_dir" ] && fail "the upgrade installed into $default_dir"
[ "$(system_path)" = "$machine_path;$win_dir" ] || fail "PATH after /ADDTOPATH: $(system_path | tail -c 200)"
[ "$(path_type)" = REG_EXPAND_SZ ] || fail "PATH after /ADDTOPATH is $(path_type)"
[ "$(user_path)" = "$user_entry" ] || fail "/ADDTOPATH changed the user's PATH: $(user_path)"
check_shortcut "$send_to_shortcut" "Send to shortcut"
[ "$(registry_value DisplayVersion)" = "$version_text" ] ||
  fail "DisplayVersion $(registry_value DisplayVersion) beside the DisplayName $(registry_value DisplayName)"
# Another upgrade keeps the components the earlier install recorded, without
# being asked again.
run_setup || fail "second upgrade: exit status $?"
[ "$(system_path)" = "$machine_path;$win_dir" ] || fail "PATH after a second upgrade: $(system_path | tail -c 200)"
[ -e "$send_to_shortcut" ] || fail "a second upgrade took Vantrel out of Send to"
# A new console finds the tool by its name.
wine cmd /c "vantrel-cli --help" </dev/null 2>/dev/null | grep -q "^Usage: vantrel-cli" || fail "a new console does not find vantrel-cli"
# On the components page of an upgrade the PATH component is ticked, as
# recorded: the probe's Space unticks it, and the entry goes; Send to stays.
wine cmd /c "$setup" </dev/null &
upgrading=$!
wine "$components_probe" --untick 1 --timeout 60 </dev/null || fail "components-probe: no components page"
wait "$upgrading"
[ "$(system_path)" = "$machine_path" ] || fail "PATH after unticking its component: $(system_path)"
[ -z "$(registry_value PathEntry 2>/dev/null)" ] || fail "the unticked PATH entry is still recorded"
[ -e "$send_to_shortcut" ] || fail "an upgrade that left Send to ticked took it out"
run_setup /ADDTOPATH || fail "upgrade after unticking: exit status $?"
[ "$(system_path)" = "$machine_path;$win_dir" ] || fail "PATH after ticking it again: $(system_path)"

echo "== uninstaller"
announcing uninstall_and_wait
[ -e "$shortcut" ] && fail "the Start-menu shortcut is still there"
[ -e "$send_to_shortcut" ] && fail "the Send to shortcut is still there"
wine reg query "$uninstall_key" /reg:64 </dev/null >/dev/null 2>&1 && fail "the uninstall entry is still there"
[ "$(system_path)" = "$machine_path" ] || fail "PATH after uninstalling: $(system_path | tail -c 200)"
[ "$(user_path)" = "$user_entry" ] || fail "uninstalling changed the user's PATH: $(user_path)"
if [ "$unwritable_checked" -eq 1 ]; then
  [ -f "$per_user_ini" ] || fail "uninstalling removed the per-user settings"
fi

echo "== a system PATH of 4,000 characters"
# Far beyond the installer's own strings, with entries that Windows expands
# when it reads them: it gets the folder, and after the uninstall it is byte
# for byte what it was. (Wine's consoles see only its first 1024 characters.)
long_path=$machine_path
while [ ${#long_path} -lt 4000 ]; do long_path="$long_path;%SystemRoot%\\Tools\\${#long_path}"; done
set_system_path "$long_path"
run_setup "/ADDTOPATH /D=$win_dir" || fail "setup.exe with a long PATH: exit status $?"
[ "$(system_path)" = "$long_path;$win_dir" ] || fail "a long PATH after /ADDTOPATH: ...$(system_path | tail -c 200)"
[ "$(path_type)" = REG_EXPAND_SZ ] || fail "a long PATH after /ADDTOPATH is $(path_type)"
uninstall_and_wait
[ "$(system_path)" = "$long_path" ] || fail "a long PATH after uninstalling: ...$(system_path | tail -c 200)"
[ "$(path_type)" = REG_EXPAND_SZ ] || fail "a long PATH after uninstalling is $(path_type)"
set_system_path "$machine_path"

echo "== the install folder on the PATH already"
# Put there by the machine's administrator: not the installer's to take away.
set_system_path "$machine_path;$win_dir"
run_setup "/ADDTOPATH /D=$win_dir" || fail "setup.exe with the folder on the PATH: exit status $?"
[ "$(system_path)" = "$machine_path;$win_dir" ] || fail "setup.exe changed a PATH that held its folder: $(system_path)"
uninstall_and_wait
[ "$(system_path)" = "$machine_path;$win_dir" ] || fail "uninstalling took out a PATH entry the installer had not added: $(system_path)"

[ "$failures" -gt 0 ] && exit 1
[ "$unwritable_checked" -eq 0 ] && exit 77
echo "installer and portable zip: all checks passed"
