# Sourced by the console tool's shell tests: fail counts a failed check, the
# test runs in a temporary folder of its own that goes at exit, and finish
# gives the verdict as the exit status. cli runs the tool ($program, under
# $runner when set), text reads a report without the CR that Wine's console
# layer may add.
cli() { ${runner:-} "$program" "$@"; }
text() { tr -d '\r' <"$1"; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

finish() { # MESSAGE: printed when every check passed
  [ "$failures" -eq 0 ] && echo "$1"
  exit $((failures > 0))
}
