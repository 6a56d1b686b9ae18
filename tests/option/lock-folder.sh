#!/bin/sh
# Makes a folder holding a settings file in which no file can be created,
# removes it again, or runs a test program with that folder unwritable:
#   lock-folder.sh lock|unlock FOLDER
#   lock-folder.sh run FOLDER PROGRAM [ARGS...]     (PROGRAM may be wine)
# Root ignores permission bits, so the immutable attribute comes first; chmod
# is the fallback for other users. Where root may not set the attribute (no
# CAP_LINUX_IMMUTABLE, as in a default container, or no ext4), `run` mounts the
# folder read-only in a private mount namespace instead. Under Wine the
# wineserver opens the files, so `run` starts a server of its own inside the
# namespace, on the prefix seen through an overlay (another folder identity,
# hence another server; its writes are dropped afterwards).
# `run` exits 77, a skip, when the program skipped its cases or when no way
# made the folder unwritable; a failure stays a failure.
set -u
action=$1
folder=$2
[ -n "$folder" ] || exit 2
shift 2

unlock() {
  if [ -d "$folder" ]; then
    chattr -i "$folder" 2>/dev/null
    chmod 755 "$folder"
    rm -rf "$folder"
  fi
}

writable() {
  touch "$folder/probe.tmp" 2>/dev/null && rm -f "$folder/probe.tmp"
}

# Runs the program; 77 when it passed but skipped a case.
run_program() {
  output=$(mktemp)
  "$@" >"$output" 2>&1
  status=$?
  cat "$output"
  grep -q '^\[  SKIPPED \]' "$output" && [ "$status" -eq 0 ] && status=77
  rm -f "$output"
  return "$status"
}

# Inside the private mount namespace.
run_read_only() {
  mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" || return 1
  echo "lock-folder: $folder mounted read-only in a private mount namespace"
  [ "$1" = wine ] || { run_program "$@"; return; }
  prefix=${WINEPREFIX:-$HOME/.wine}
  layers=$(mktemp -d)
  mount -t tmpfs tmpfs "$layers" && mkdir "$layers/upper" "$layers/work" &&
    mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$layers/upper,workdir=$layers/work" "$prefix" || return 1
  # As scripts/with-wine.sh does: the server and its services first, so that
  # none of them holds the test's output. It ends by itself if this script is
  # killed before it stops the server.
  wineserver -p30 && wine cmd /c exit >/dev/null 2>&1 </dev/null
  run_program "$@"
  status=$?
  wineserver -k
  wineserver -w
  umount "$prefix" "$layers"
  rmdir "$layers"
  return "$status"
}

case $action in
  lock)
    unlock
    mkdir -p "$folder" || exit 1
    printf '[Option]\r\nPostfix=_locked\r\n' >"$folder/settings.ini" || exit 1
    # Halfway into a millisecond, so that a time less than a millisecond
    # older falls into the same millisecond.
    touch -d @1709296496.7895 "$folder/settings.ini" || exit 1
    if chattr +i "$folder" 2>/dev/null; then
      echo "lock-folder: $folder made immutable (chattr +i)"
    elif chmod 555 "$folder"; then
      echo "lock-folder: $folder made read-only (chmod 555)"
    else
      exit 1
    fi
    ;;
  unlock) unlock ;;
  run)
    if ! writable; then
      run_program "$@"
    elif [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null; then
      unshare -m --propagation private sh "$0" run-read-only "$folder" "$@"
    else
      echo "SKIPPED: neither chattr +i, chmod 555 nor a read-only mount made $folder unwritable for this user"
      exit 77
    fi
    ;;
  run-read-only) run_read_only "$@" ;;
  *) exit 2 ;;
esac
