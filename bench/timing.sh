# Sourced by the benchmark's scripts: timing and the table's arithmetic.
# say prints progress on standard error.

say() { echo "bench: $*" >&2; }

# Seconds that the command takes, its output discarded; a failure stops all.
# After --or-none, exit status 1 (no sentence) is no failure.
seconds() {
  local highest=0
  [ "$1" = --or-none ] && { highest=1; shift; }
  local started=$EPOCHREALTIME status=0
  "$@" >/dev/null 2>&1 || status=$?
  [ "$status" -le "$highest" ] || { say "failed: $*"; exit 1; }
  local ended=$EPOCHREALTIME
  awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.6f\n", b - a }'
}
# Nothing for no figures, so that a row that measured nothing says so.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
holds() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }
