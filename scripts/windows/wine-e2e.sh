#!/usr/bin/env bash
# End-to-end check of the Windows command-line tool under Wine against the
# (Linux) caliper simulator: COM5 of the Wine prefix is linked to the
# simulator's pseudo-terminal; the Windows tool loads a program and receives
# a transfer through COM5, and what it sends and stores must equal, byte for
# byte, what the Linux tool sends and stores in the same exchanges.
#   wine-e2e.sh NATIVE_BIN WINDOWS_BIN WORK_DIR
# Needs WINEPREFIX (an initialised prefix) and, for the reception, the
# pseudo-terminal preload library in LD_PRELOAD (see ptyserial.c).
set -euo pipefail
NATIVE=$1
WINBIN=$2
WORK=$3
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export PATH=/usr/lib/wine:$PATH
WINE=${WINE:-wine64}
winpath() { echo "Z:${1//\//\\}"; }
rm -rf "$WORK" && mkdir -p "$WORK"
SIM_LINK=$WORK/caliper
COM5=$WINEPREFIX/dosdevices/com5
PROGRAM=$ROOT/tests/data/model/example.prg
SAMPLE=$NATIVE/caliper-sim-sample.dat
export LANG=en_US.UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }

sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; sim_pid=; }
trap stop_sim EXIT

start_sim() { # log, arguments...
  local log=$1
  shift
  rm -f "$SIM_LINK"
  "$NATIVE/caliper-sim" "$@" --link "$SIM_LINK" --once > "$log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$SIM_LINK" ] && return 0; sleep 0.1; done
  fail "the caliper simulator did not start: $(cat "$log")"
}

[ -f "$PROGRAM" ] || fail "no test program at $PROGRAM"
mkdir -p "$(dirname "$COM5")"
ln -sfn "$SIM_LINK" "$COM5"

# Loading: the Linux tool first, then the Windows tool through COM5.
start_sim "$WORK/load-linux.log" load --save "$WORK/loaded-linux.prg"
"$NATIVE/tablovane-cli" upload "$PROGRAM" --port "$SIM_LINK" > "$WORK/upload-linux.out" 2>&1 ||
  fail "Linux upload: $(cat "$WORK/upload-linux.out")"
wait "$sim_pid" || true; sim_pid=

start_sim "$WORK/load-windows.log" load --save "$WORK/loaded-windows.prg"
t0=$(date +%s.%N)
"$WINE" "$WINBIN/tablovane-cli.exe" upload "$(winpath "$PROGRAM")" --port COM5 \
  > "$WORK/upload-windows.out" 2>&1 || fail "Windows upload: $(cat "$WORK/upload-windows.out")"
t1=$(date +%s.%N)
wait "$sim_pid" || true; sim_pid=
cmp "$WORK/loaded-linux.prg" "$WORK/loaded-windows.prg" || fail "the Windows upload sent other lines"
echo "upload through COM5: $(tr -d '\r' < "$WORK/upload-windows.out" | head -1)"
echo "  simulator: $(grep LOADED "$WORK/load-windows.log")"
echo "  Linux:     $(grep LOADED "$WORK/load-linux.log")"
printf '  wall time of the Windows tool: %.2f s\n' "$(echo "$t1 - $t0" | bc)"

# Reception of the sample transfer in all four forms.
start_sim "$WORK/send-linux.log" send "$SAMPLE"
"$NATIVE/tablovane-cli" receive --port "$SIM_LINK" --format txt,csv,xlsx,raw --output "$WORK/linux" --timeout 30 \
  > "$WORK/receive-linux.out" 2>&1 || fail "Linux reception: $(cat "$WORK/receive-linux.out")"
wait "$sim_pid" || true; sim_pid=

start_sim "$WORK/send-windows.log" send "$SAMPLE"
t0=$(date +%s.%N)
"$WINE" "$WINBIN/tablovane-cli.exe" receive --port COM5 --format txt,csv,xlsx,raw \
  --output "$(winpath "$WORK/windows")" --timeout 30 \
  > "$WORK/receive-windows.out" 2>&1 || fail "Windows reception: $(cat "$WORK/receive-windows.out")"
t1=$(date +%s.%N)
wait "$sim_pid" || true; sim_pid=
for ext in raw txt csv; do
  cmp "$WORK/linux.$ext" "$WORK/windows.$ext" || fail "received .$ext differs between Linux and Windows"
done
# The workbook's sheets and strings must match; its document properties hold
# the time of writing.
for part in xl/worksheets/sheet1.xml xl/sharedStrings.xml xl/styles.xml; do
  cmp <(unzip -p "$WORK/linux.xlsx" "$part") <(unzip -p "$WORK/windows.xlsx" "$part") ||
    fail "received workbook part $part differs between Linux and Windows"
done
echo "reception through COM5: $(stat -c %s "$WORK/windows.raw") bytes, txt/csv/raw/xlsx equal to Linux"
printf '  wall time of the Windows tool: %.2f s\n' "$(echo "$t1 - $t0" | bc)"
echo "PASS"
