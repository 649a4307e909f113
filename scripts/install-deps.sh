#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, but
# only those that are missing. Uses sudo when not root.
set -euo pipefail
pkgs=(
  cmake g++ make pkg-config ninja-build
  libarmadillo-dev libopenblas-dev liblapack-dev
  libblas3 liblapack3
  libboost-graph-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin qt6-pdf-dev
  qt6-tools-dev-tools libgl-dev
  xvfb xauth nodejs npm
  gdal-bin
  fonts-dejavu-core poppler-utils
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils shared-mime-info qt6-translations-l10n
  clang-tidy clang-format
  openmpi-bin libopenmpi-dev
  locales
  libjs-leaflet libjs-jquery libjs-jquery-ui
)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm may come from elsewhere than Debian's packages; accept them.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  missing=("${filtered[@]}")
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The locales under which the tests compare the files the programs write
# (decimal comma, dotless i, decimal point); generated once when missing.
gen=()
for l in de_DE.UTF-8 en_US.UTF-8 tr_TR.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || gen+=("$l")
done
if [ ${#gen[@]} -gt 0 ]; then
  echo "Generating locales: ${gen[*]}"
  for l in "${gen[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen
fi
