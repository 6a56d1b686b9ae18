# Sourced by the benchmark's scripts: timing and the table's arithmetic.
# say prints progress on standard error.

say() { echo "bench: $*" >&2; }

# Seconds that the command takes, its output discarded; a failure stops all.
# After --or-none, exit status 3 (an input held no sentence, nothing failed)
# is no failure.
seconds() {
  local none=0
  [ "$1" = --or-none ] && { none=3; shift; }
  local started=$EPOCHREALTIME status=0
  "$@" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq "$none" ] || { say "failed: $1 (exit status $status)"; exit 1; }
  local ended=$EPOCHREALTIME
  awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.6f\n", b - a }'
}
# The medians of two commands timed in turns, RUNS runs of each, as
# "FIRST SECOND": each command is one word, a function that prints the
# seconds of one run (see seconds), so that both meet the same minutes.
# Taken as x=$(medians_in_turns ...), so that a failed run ends all.
medians_in_turns() { # RUNS FIRST SECOND
  local firsts=() seconds_of_second=() i time
  for ((i = 0; i < $1; ++i)); do
    time=$($2) || exit 1
    firsts+=("$time")
    time=$($3) || exit 1
    seconds_of_second+=("$time")
  done
  echo "$(printf '%s\n' "${firsts[@]}" | median) $(printf '%s\n' "${seconds_of_second[@]}" | median)"
}

# Nothing for no figures, so that a row that measured nothing says so.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
holds() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }
