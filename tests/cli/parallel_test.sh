#!/usr/bin/env bash
# GNU parallel with the console tool, as the README shows it: a log cleaned
# in parts through standard input gives the bytes of one run, and logs sent
# to other machines come back cleaned. A stand-in for ssh runs each "machine"
# in a folder of its own.
#   parallel_test.sh DATA_DIR PROGRAM
set -uo pipefail
data=$1
program=$2

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# In small parts, split at line ends, kept in order. ac12_binary ends most of
# its lines with a CR alone; the parts still end only at a LF.
for case in "ublox-zed-f9p_hpg1.11 16k" "ac12_binary 512" "magellan-ec10 300"; do
  read -r log block <<<"$case"
  cp "$data/$log.log" .
  "$program" "$log.log" >/dev/null 2>&1 || fail "$log: one run failed"
  parallel --will-cite --pipepart -a "$log.log" --block "$block" -k "$program" - >parts.out 2>/dev/null
  parts=$(parallel --will-cite --pipepart -a "$log.log" --block "$block" -k echo 2>/dev/null | wc -l)
  [ "$parts" -gt 2 ] || fail "$log: only $parts parts"
  cmp -s parts.out "${log}_T.log" || fail "$log in parts of $block bytes: not the bytes of one run"
done

# Across "machines": each log is sent, cleaned there and brought back.
mkdir machines local
cat >ssh <<'SSH'
#!/usr/bin/env bash
while [[ $1 == -* ]]; do shift; done
machine=$PWD_OF_MACHINES/$1
shift
[ "${1:-}" = "--" ] && shift
mkdir -p "$machine" && cd "$machine" && echo "$*" >>../commands.txt && exec sh -c "$*"
SSH
chmod +x ssh
export PWD_OF_MACHINES=$work/machines
# Without $SHELL, which a CI job may lack, a machine runs nothing and
# parallel still exits 0.
export PARALLEL_SHELL=${SHELL:-/bin/sh}
cp "$data/magellan-ec10.log" local/a.nmea
cp "$data/st-teseo-liv4f.log" local/b.nmea
cd local || exit 1
PATH=$(dirname "$program"):$PATH parallel --will-cite --plus --ssh "$work/ssh" -S host1,host2 \
  --transferfile {} --return {.}_T.{+.} --cleanup "$(basename "$program")" {} ::: *.nmea >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "across machines: parallel exit status $status"
cmp -s a_T.nmea "$data/magellan-ec10.expected" || fail "across machines: a_T.nmea"
cmp -s b_T.nmea "$data/st-teseo-liv4f.expected" || fail "across machines: b_T.nmea"
for host in host1 host2; do
  [ -d "../machines/$host" ] || fail "across machines: $host ran nothing"
done
for output in a_T.nmea b_T.nmea; do
  grep -q -- "--sender .*/$output\$" ../machines/commands.txt || fail "across machines: $output was not brought back"
done
for host in host1 host2; do
  [ -z "$(ls -A "../machines/$host")" ] || fail "across machines: --cleanup left files on $host"
done

finish "all parallel checks passed"
