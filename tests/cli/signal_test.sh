#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end the console tool as Ctrl+C does, in the
# middle of an output: exit status 128 and the signal's number, "* Aborted by
# user", and the output folder as it was, with no temporary left.
#   signal_test.sh unnamed|named|fat PROGRAM
# unnamed: the output folder is an ordinary one, where the temporary has no
#   name (O_TMPFILE).
# named: the tool's /proc/self/fd is hidden in a private mount namespace, so
#   an unnamed file cannot be linked in and the tool falls back to a named
#   temporary; each case first sees that temporary in the folder.
# fat: the output folder is a FAT file system (a loop-mounted image, as an SD
#   card from a logger), which has no O_TMPFILE; named temporaries again.
# named and fat need root and mount namespaces, fat also mkfs.vfat
# (dosfstools) and loop devices; without them the test is skipped (exit
# status 77).
set -uo pipefail
mode=$1
program=$2

skip() {
  echo "SKIPPED: $*"
  exit 77
}

if [ "$mode" = named ] || [ "$mode" = fat ]; then
  [ "$(id -u)" -eq 0 ] || skip "$mode: needs root for a private mount namespace"
  unshare -m --propagation private true 2>/dev/null || skip "$mode: no private mount namespace here"
  [ "$mode" = named ] || command -v mkfs.vfat >/dev/null || skip "fat: mkfs.vfat is missing (scripts/install-deps.sh installs dosfstools)"
  exec unshare -m --propagation private bash "$0" "inside-$mode" "$program"
fi

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

mkdir out
named_temporary=yes
launch=()
case $mode in
  unnamed) named_temporary= ;;
  inside-named)
    # The tool's own /proc/PID/fd, covered just before it starts; the rest
    # of /proc stays for the sanitizers.
    # shellcheck disable=SC2016
    launch=(bash -c 'mount -t tmpfs -o size=4k none "/proc/$$/fd" && exec "$@"' hide-descriptors)
    ;;
  inside-fat)
    truncate -s 16M fat.img
    mkfs.vfat fat.img >/dev/null || { echo "mkfs.vfat failed"; exit 1; }
    refusal=$(mount -t vfat -o loop fat.img out 2>&1) || skip "fat: the image cannot be mounted here: $refusal"
    trap 'umount out; rm -rf "$work"' EXIT
    ;;
  *)
    echo "usage: signal_test.sh unnamed|named|fat PROGRAM" >&2
    exit 2
    ;;
esac

# run SIGNAL [how]: the tool reads a FIFO into out/, signalled once the
# sentence that opened the output is in; "nohup" starts it with SIGHUP
# ignored, which must stay so, and then ends it with SIGINT.
run() {
  local signal=$1 how=${2:-}
  local legend=$signal${how:+ $how}
  # The report of the case before would end the wait for this one's open.
  : >report.txt
  rm -f input.nmea && mkfifo input.nmea
  exec 3<>input.nmea
  if [ "$how" = nohup ]; then
    (trap '' HUP && exec "$program" -o out input.nmea) 2>report.txt &
  else
    "${launch[@]}" "$program" -o out input.nmea 2>report.txt &
  fi
  local tool=$!
  printf '$GPGGA,1*4B\r\n' >&3
  wait_for 10 'grep -q "^File open: " report.txt && { [ -z "$named_temporary" ] || [ -n "$(ls -A out)" ]; }'
  if [ -n "$named_temporary" ]; then
    ls -A out | grep -qx '\.vantrel-[0-9a-f]*-[0-9]*' || fail "$legend: no named temporary during the run: $(ls -A out)"
  fi
  kill -"$signal" "$tool"
  local expected=$((128 + $(kill -l "$signal")))
  if [ "$how" = nohup ]; then
    sleep 0.3
    kill -0 "$tool" 2>/dev/null || fail "nohup: SIGHUP ended the run"
    kill -INT "$tool"
    expected=130
  fi
  wait "$tool"
  local status=$?
  exec 3>&-
  [ "$status" -eq "$expected" ] || fail "$legend: exit status $status, expected $expected"
  grep -qx '\* Aborted by user' report.txt || fail "$legend: report $(cat report.txt)"
  [ -z "$(ls -A out)" ] || fail "$legend: left in the output folder: $(ls -A out)"
}

for signal in INT TERM HUP; do run "$signal"; done
[ "$mode" = unnamed ] && run HUP nohup

finish "signals ($mode): the run ended as interrupted and left no temporary"
