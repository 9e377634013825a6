#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing, and the locales that the tests run the
# programs under. Without root it prints the lines to run instead.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev
  libgtest-dev googletest
  gputils gpsim poppler-utils
  dpkg-dev file desktop-file-utils appstream
  fonts-liberation2 fonts-dejavu-core
  locales libreoffice-calc
)
locales=(ru_RU de_DE tr_TR)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
missingLocales=()
for name in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "$name.utf8" || missingLocales+=("$name")
done
[[ ${#missing[@]} -eq 0 && ${#missingLocales[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages or locales. Install them as root, then run this again:" >&2
  [[ ${#missing[@]} -eq 0 ]] || echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  for name in "${missingLocales[@]}"; do
    echo "  localedef -i $name -f UTF-8 $name.UTF-8" >&2
  done
  exit 1
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
for name in "${missingLocales[@]}"; do
  echo "Making the locale $name.UTF-8"
  localedef -i "$name" -f UTF-8 "$name.UTF-8"
done
