#!/usr/bin/env bash
# Under Wine: the report written into a file is in the console's output code
# page when the tool has a console (a pseudo-terminal gives Wine one; its
# code page is the OEM code page of LC_ALL: 850 for de_DE, 437 for C), and
# in UTF-8 when it has none; the sentences of "-" stay the input's bytes.
#   code_page_test.sh PROGRAM
set -uo pipefail
program=$1

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
command -v script >/dev/null || { echo "SKIPPED: script (util-linux) is missing"; exit 77; }

name='résumé Ø 航跡'
printf 'noise\r\n$GPGGA,1*4B\r\n' >"$name.nmea"
printf '$GPGGA,1*4B\r\n' >sentences.expected

# run_in LOCALE console|none: the tool on the file, its report in report.txt;
# then on standard input, its sentences in filtered.out.
run_in() {
  local locale=$1 console=$2 command
  rm -f "${name}_T.nmea"
  command="wine '$program' '$name.nmea' >/dev/null 2>report.txt; wine '$program' - <'$name.nmea' >filtered.out 2>/dev/null"
  if [ "$console" = console ]; then
    LC_ALL=$locale script -qec "$command" /dev/null >/dev/null </dev/null
  else
    LC_ALL=$locale bash -c "$command" </dev/null
  fi
  cmp -s filtered.out sentences.expected || fail "$locale $console: '-' changed the sentences: $(od -c filtered.out | head -3)"
}

# expect LEGEND HEX: the report's "File open:" line is these bytes.
expect() {
  local got
  got=$(grep -a '^File open: ' report.txt | tr -d '\r\n' | od -An -tx1 | tr -d ' \n')
  [ "$got" = "$(printf 'File open: ' | od -An -tx1 | tr -d ' \n')$2" ] || fail "$1: report bytes $got"
}

# r é s u m é _ Ø _ 航 跡 . n m e a
tail_hex=2e6e6d6561
run_in de_DE.UTF-8 console
expect "850" "728273756d82209d203f3f$tail_hex"
run_in C.UTF-8 console
expect "437, Ø without a place there" "728273756d82204f203f3f$tail_hex"
run_in C.UTF-8 none
expect "no console: UTF-8" "72c3a973756dc3a920c39820e888aae8b7a1$tail_hex"
finish "reports in the console's code page, or UTF-8 without a console"
