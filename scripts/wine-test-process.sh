#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under Wine.
#   scripts/wine-test-process.sh PROGRAM.exe [ARGS...]
# Now and then a process under Wine ends at its start with a failing status,
# before the program has written a byte; its cause has not been found in the
# project's set-up (it did not come back in hundreds of starts of the same
# case). Where `make test-windows` asks for it, VANTREL_WINE_RESTARTS naming a
# file, a run of that signature and only that one (a failing status, not one
# byte on either stream, within a second) is started once more, and the file
# gets a line with its status and command; the phase names every such run
# and fails when there were two. Anything a program wrote, or a run that
# lasted, is its result as it stands.
set -u
restarts=${VANTREL_WINE_RESTARTS:-}
# The listing of a program's cases goes to CTest as it is.
case " $* " in *" --gtest_list_tests "*) restarts= ;; esac
[ -n "$restarts" ] || exec wine "$@"

output=$(mktemp) || exit 1
trap 'rm -f "$output"' EXIT
run() {
  wine "$@" >"$output" 2>&1 &
  local pid=$!
  trap 'kill "$pid" 2>/dev/null' TERM INT
  wait "$pid"
}
started=$SECONDS
run "$@"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ $((SECONDS - started)) -le 1 ]; then
  echo "$status $*" >>"$restarts"
  run "$@"
  status=$?
fi
cat "$output"
exit "$status"
