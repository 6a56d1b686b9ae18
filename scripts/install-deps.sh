#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
#   scripts/install-deps.sh [PACKAGE...]   (default: everything for `make test`)
set -euo pipefail

packages=("$@")
locales=()
if [ ${#packages[@]} -eq 0 ]; then
  packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev
            g++-mingw-w64-x86-64 wine wine64 fonts-wine xvfb x11-utils imagemagick nsis zip unzip
            osslsigncode openssl locales time libxml2-utils parallel rsync dosfstools clang-format)
  # The locale tests need a locale whose decimal separator is a comma.
  locales=(de_DE.UTF-8)
  # The install test reads the data of the installers it makes.
  packages+=(xz-utils)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
missing_locales=()
for name in "${locales[@]}"; do
  # locale -a spells de_DE.UTF-8 as de_DE.utf8.
  locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" || missing_locales+=("$name")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

what="${missing[*]}${missing[*]:+ }${missing_locales[*]:+the locales ${missing_locales[*]}}"
echo "Installing missing Debian packages and locales: $what"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these are missing and this user cannot install them: $what" >&2
  echo "       install them as root: apt-get install -y ${missing[*]:-locales}; locale-gen ${missing_locales[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  if ! "${sudo[@]}" apt-get update -q || ! "${sudo[@]}" apt-get install -y -q "${missing[@]}"; then
    echo "error: could not install ${missing[*]} with apt-get; see the messages above" >&2
    exit 1
  fi
fi
if [ ${#missing_locales[@]} -gt 0 ]; then
  for name in "${missing_locales[@]}"; do
    "${sudo[@]}" sed -i "s/^# *\($name UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "$name UTF-8" /etc/locale.gen || echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen || { echo "error: locale-gen failed; see the messages above" >&2; exit 1; }
fi
