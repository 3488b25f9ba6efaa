#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only when
# some are missing. A user who is not root installs them through sudo.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev gdal-bin
  libgl1-mesa-dev libxlsxwriter-dev libzip-dev libboost-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql-15
  xvfb xauth fonts-dejavu-core
  qt6-translations-l10n poppler-utils
  # The Debian package: manual pages, bash completion, CPack's dependency
  # scan and the checks of the package test.
  help2man python3 dpkg-dev lintian desktop-file-utils appstream man-db bash-completion
)
if [ "${TABLOVANE_SANITIZE:-0}" = 1 ] || [ "${TABLOVANE_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Installing packages needs root, and sudo is not installed. Ask the administrator to run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
