# Sourced by the console tool's shell tests: fail counts a failed check, the
# test runs in a temporary folder of its own that goes at exit, and finish
# gives the verdict as the exit status. cli runs the tool ($program, under
# $runner when set), text reads a report without the CR that Wine's console
# layer may add. A `text X | grep -q` stops reading at its first match, so a
# long text's tr then dies of SIGPIPE, which pipefail would count as the
# pipeline's failure: text takes that death as done.
cli() { ${runner:-} "$program" "$@"; }
text() { tr -d '\r' <"$1" || [ $? -eq 141 ]; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

finish() { # MESSAGE: printed when every check passed
  [ "$failures" -eq 0 ] && echo "$1"
  exit $((failures > 0))
}

# wait_for SECONDS CONDITION: evaluates the shell command CONDITION every
# 10 ms until it succeeds (status 0) or SECONDS have passed (status 1, and a
# line naming what never came, so the failure that follows shows its cause).
# The clock, not a count of tries, bounds the wait: a slow condition under
# Wine would stretch a count.
wait_for() {
  local seconds=$1 condition=$2
  local deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
  until eval "$condition"; do
    if [ "${EPOCHREALTIME/./}" -ge "$deadline" ]; then
      echo "waited $seconds s in vain for: $condition"
      return 1
    fi
    sleep 0.01
  done
}
