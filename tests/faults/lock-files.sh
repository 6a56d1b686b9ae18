#!/bin/sh
# Prepares the files that the fault tests need locked, or removes them again:
#   lock-files.sh lock|unlock ROOT
# ROOT/folder holds an input, and no file can be created beside it;
# ROOT/output holds an input and an earlier output that cannot be written;
# ROOT/inplace holds inputs and earlier outputs that may be written, and no
# file can be created beside them; ROOT/link holds an input whose output path
# is a symbolic link into ROOT/link/kept (made here, since Windows programs
# need a privilege for links).
# Root ignores permission bits, so the immutable attribute comes first; chmod
# is the fallback where chattr is missing or refused (no root, no ext4).
set -u
action=$1
root=$2
[ -n "$root" ] || exit 2

lock() {
  chattr +i "$@" 2>/dev/null && return
  chmod a-w "$@"
}

unlock() {
  if [ -d "$root" ]; then
    chattr -i "$root/folder" "$root/output/in_T.nmea" "$root/inplace" 2>/dev/null
    chmod -R u+w "$root"
    rm -rf "$root"
  fi
}

case $action in
  lock)
    unlock
    mkdir -p "$root/folder" "$root/output" || exit 1
    printf '$GPGGA,1*4B\n$GNRMC,X*21\n' >"$root/folder/in.nmea" || exit 1
    cp "$root/folder/in.nmea" "$root/output/in.nmea" || exit 1
    printf 'earlier output\r\n' >"$root/output/in_T.nmea" || exit 1
    mkdir -p "$root/inplace" || exit 1
    cp "$root/folder/in.nmea" "$root/inplace/in.nmea" || exit 1
    printf 'no sentence\n' >"$root/inplace/empty.nmea" || exit 1
    for name in in empty; do
      printf 'an earlier output, longer than the new one\r\n' >"$root/inplace/${name}_T.nmea" || exit 1
    done
    mkdir -p "$root/link/kept" || exit 1
    cp "$root/folder/in.nmea" "$root/link/in.nmea" || exit 1
    printf 'an earlier output\r\n' >"$root/link/kept/target.nmea" || exit 1
    ln -s kept/target.nmea "$root/link/in_T.nmea" || exit 1
    lock "$root/folder" "$root/output/in_T.nmea" "$root/inplace" || exit 1
    ;;
  unlock) unlock ;;
  *) exit 2 ;;
esac
