#!/bin/sh
# Runs the FailingWrites cases of the fault tests in a folder where a file
# stops growing near 42,000 bytes:
#   failing-writes.sh PROGRAM [wine]
# Natively that is a full disk: a 64 KiB tmpfs mounted over the folder in a
# private mount namespace (root only; without it the cases are not run and the
# exit status is 77, a skip).
# Under Wine the wineserver, which opens the files, runs outside any such
# namespace, so a file-size limit on the test process makes the writes fail
# instead (SIGXFSZ ignored, so that write returns an error).
set -u
program=$1
runner=${2:-}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
filter=--gtest_filter='FailingWrites.*'

if [ -n "$runner" ]; then
  trap '' XFSZ
  VANTREL_FAILING_WRITES=$folder prlimit --fsize=42000 "$runner" "$program" "$filter"
elif unshare -m --propagation private true 2>/dev/null; then
  unshare -m --propagation private sh -c '
    mount -t tmpfs -o size=64k tmpfs "$1" || exit 1
    shift
    exec "$@"' sh "$folder" env VANTREL_FAILING_WRITES="$folder" "$program" "$filter"
else
  echo "SKIPPED: no private mount namespace for a full disk (needs root)"
  exit 77
fi
