#!/usr/bin/env bash
# Installs what is missing (through sudo for a user who is not root), builds
# and runs every test (headless). Started through sudo, the build and the
# tests run as the user who called sudo, so the build stays theirs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  exec sudo -u "$SUDO_USER" -H --preserve-env=CMAKE_ARGS,BUILD_DIR,QT_QPA_PLATFORM,TABLOVANE_WERROR bash scripts/test.sh "$@"
fi
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300 -j "$(nproc)"
