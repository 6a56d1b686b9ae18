#!/bin/sh
# Makes a folder holding a settings file in which no file can be created, or
# removes it again:  lock-folder.sh lock|unlock FOLDER
# Root ignores permission bits, so the immutable attribute comes first; chmod
# is the fallback where chattr is missing or refused (no root, no ext4).
set -u
action=$1
folder=$2
[ -n "$folder" ] || exit 2

unlock() {
  if [ -d "$folder" ]; then
    chattr -i "$folder" 2>/dev/null
    chmod 755 "$folder"
    rm -rf "$folder"
  fi
}

case $action in
  lock)
    unlock
    mkdir -p "$folder" || exit 1
    printf '[Option]\r\nPostfix=_locked\r\n' >"$folder/settings.ini" || exit 1
    if chattr +i "$folder" 2>/dev/null; then
      echo "lock-folder: $folder made immutable (chattr +i)"
    elif chmod 555 "$folder"; then
      echo "lock-folder: $folder made read-only (chmod 555)"
    else
      exit 1
    fi
    ;;
  unlock) unlock ;;
  *) exit 2 ;;
esac
