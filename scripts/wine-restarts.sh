#!/usr/bin/env bash
# The Windows phase's summary of the test processes that Wine ended at their
# start and that ran once more (scripts/wine-test-process.sh): each named,
# and two or more in one run fail it.
#   scripts/wine-restarts.sh FILE
set -euo pipefail
file=$1
[ -s "$file" ] || { echo "wine-restarts: no test process ran a second time"; exit 0; }
count=$(wc -l <"$file")
echo "wine-restarts: $count test process(es) ended at their start without a byte and ran a second time:"
sed 's/^/  status /' "$file"
[ "$count" -lt 2 ] || { echo "wine-restarts: two or more in one run: the phase fails" >&2; exit 1; }
