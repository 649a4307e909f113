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
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
