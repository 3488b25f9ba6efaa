#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only when
# some are missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev gdal-bin
  libgl1-mesa-dev libxlsxwriter-dev libzip-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql-15
  xvfb xauth fonts-dejavu-core
)
if [ "${TABLOVANE_SANITIZE:-0}" = 1 ] || [ "${TABLOVANE_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
