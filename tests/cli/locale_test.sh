#!/usr/bin/env bash
# The console tool in the user's locale, natively or under Wine:
#   locale_test.sh comma|mark PROGRAM [RUNNER]     (RUNNER: wine, for the .exe)
# comma: where the user's decimal separator is a comma, the percentage in the
#   status text has one. Natively that is the German locale, which needs
#   de_DE.UTF-8 installed (scripts/install-deps.sh generates it); without it
#   the test is skipped (exit status 77). Under Wine it is the user's own
#   setting in the registry, as Windows' regional settings store it: a
#   process started with another LC_ALL may still see the locale of the one
#   before it, so the locale stays as it is.
# mark: the output starts with the UTF-8 byte-order mark exactly when the
#   ANSI code page is 65001. Under Wine LC_ALL=hi_IN.UTF-8 gives that code
#   page and C.UTF-8 gives 1252; natively there is no code page and no mark.
set -uo pipefail
check=$1
program=$2
runner=${3:-}
cli_in() { # LOCALE ARGS...: the tool with that locale for its process only
  local locale=$1
  shift
  LC_ALL=$locale $runner "$program" "$@"
}

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

gga='$GPGGA,1*4B'
# One sentence in the first of eight 4096-byte blocks: it is shown at 12.5%.
block_with() { # SENTENCE: a 4096-byte block that starts with it
  printf '%s\r\n' "$1"
  head -c $((4096 - ${#1} - 3)) /dev/zero | tr '\0' 'x'
  printf '\n'
}
{
  block_with "$gga"
  for _ in 2 3 4 5 6 7 8; do block_with "no sentence"; done
} >eighth.nmea
[ "$(stat -c %s eighth.nmea)" -eq 32768 ] || { echo "locale_test: the input is not 8 blocks"; exit 1; }

case $check in
  comma)
    if [ -z "$runner" ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
      echo "SKIPPED: the locale de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)"
      exit 77
    fi
    # An output that cannot be written (a folder is in its place) leaves the
    # last progress in the status.
    mkdir eighth_T.nmea
    for separator in , .; do
      if [ -n "$runner" ]; then
        $runner reg add 'HKCU\Control Panel\International' /v sDecimal /d "$separator" /f >/dev/null 2>&1 </dev/null ||
          fail "cannot set the decimal separator $separator"
        $runner "$program" eighth.nmea 2>report.txt
      else
        if [ "$separator" = , ]; then locale=de_DE.UTF-8; else locale=C.UTF-8; fi
        cli_in "$locale" eighth.nmea 2>report.txt
      fi
      status=$?
      [ "$status" -eq 1 ] || fail "separator $separator: exit status $status, expected 1"
      grep -q '^\* File write error: ' report.txt ||
        fail "separator $separator: no write error in the report: $(cat report.txt)"
      expected=" eighth.nmea  Reading (12${separator}5%)"
      [ "$(tr -d '\r' <report.txt | tail -n 1)" = "$expected" ] ||
        fail "separator $separator: status text \"$(tr -d '\r' <report.txt | tail -n 1)\", expected \"$expected\""
    done
    rmdir eighth_T.nmea
    ;;
  mark)
    if [ -n "$runner" ]; then
      cases=("hi_IN.UTF-8 efbbbf" "C.UTF-8 ")
    else
      cases=("C.UTF-8 " "de_DE.UTF-8 ")
    fi
    for case in "${cases[@]}"; do
      read -r locale mark <<<"$case"
      rm -f eighth_T.nmea
      cli_in "$locale" eighth.nmea >/dev/null 2>&1 || fail "$locale: exit status $?"
      expected=$(printf '%s%s' "$mark" "$(printf '%s\r\n' "$gga" | od -An -tx1 | tr -d ' \n')")
      got=$(od -An -tx1 eighth_T.nmea 2>/dev/null | tr -d ' \n')
      [ "$got" = "$expected" ] || fail "$locale: output bytes $got, expected $expected"
    done
    ;;
  *)
    echo "usage: locale_test.sh comma|mark PROGRAM [RUNNER]" >&2
    exit 2
    ;;
esac

finish "locale checks ($check): all passed"
