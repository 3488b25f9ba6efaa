#!/usr/bin/env bash
# End-to-end check of the Windows command-line tool under Wine against the
# (Linux) caliper simulator: COM5 of the Wine prefix is linked to the
# simulator's pseudo-terminal; the Windows tool loads a program and receives
# a transfer through COM5, and what it sends and stores must equal, byte for
# byte, what the Linux tool sends and stores in the same exchanges.
#   wine-e2e.sh NATIVE_BIN WINDOWS_BIN WORK_DIR
# Needs WINEPREFIX (an initialised prefix). The Windows tool runs from a copy
# of its folder that holds the test-only serial completion shim (see
# winecomm/winecomm.c): without it Wine 8 never tells a Qt program that bytes
# arrived.
set -euo pipefail
NATIVE=$1
WINBIN=$2
WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
source "$(dirname "$0")/wine-common.sh"
cp -r "$WINBIN" "$WORK/bin"
bash "$ROOT/scripts/windows/winecomm/build.sh" "$WORK/bin"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}zlib1=n,b"

link_com5
check_upload "$WORK/bin/tablovane-cli.exe"
check_reception "$WORK/bin/tablovane-cli.exe"
echo "PASS"
