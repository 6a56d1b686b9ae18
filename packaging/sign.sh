#!/usr/bin/env bash
# Signs a Windows program or installer in place with Authenticode, SHA-256:
# with the certificate and key of the PKCS#12 file VANTREL_SIGN_PFX, whose
# password is VANTREL_SIGN_PASSWORD, and with a timestamp from the server
# VANTREL_SIGN_TIMESTAMP names, if any (a signature with a timestamp stays
# valid after the certificate expires).
#   packaging/sign.sh FILE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FILE" >&2; exit 2; }
[ -n "${VANTREL_SIGN_PFX:-}" ] && [ -n "${VANTREL_SIGN_PASSWORD+set}" ] ||
  { echo "sign: set VANTREL_SIGN_PFX and VANTREL_SIGN_PASSWORD" >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "sign: osslsigncode is missing (scripts/install-deps.sh osslsigncode)" >&2; exit 1; }

# mktemp makes the folder for this user alone. The password reaches
# osslsigncode through a file in it, never through the command line, which
# every user of the machine can read.
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
printf '%s' "$VANTREL_SIGN_PASSWORD" >"$private/password"
timestamp=()
[ -n "${VANTREL_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$VANTREL_SIGN_TIMESTAMP")
osslsigncode sign -pkcs12 "$VANTREL_SIGN_PFX" -readpass "$private/password" -h sha256 -n Vantrel \
  "${timestamp[@]}" -in "$1" -out "$private/signed" >/dev/null
# Copied over, so that the file keeps its mode.
cp "$private/signed" "$1"
