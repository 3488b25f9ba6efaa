# Shared by the Wine checks (wine-e2e.sh, wine-install.sh): the caliper
# simulator behind COM5 of the Wine prefix, and the comparison of what a
# Windows tablovane-cli.exe sends and stores with what the Linux tool does in
# the same exchanges. Sourced; the caller sets NATIVE (the Linux build's bin
# folder), WORK (an empty folder) and WINEPREFIX (an initialised prefix).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export PATH=/usr/lib/wine:$PATH
WINE=${WINE:-wine64}
winpath() { echo "Z:${1//\//\\}"; }
SIM_LINK=$WORK/caliper
COM5=$WINEPREFIX/dosdevices/com5
PROGRAM=$ROOT/tests/data/model/example.prg
SAMPLE=$NATIVE/caliper-sim-sample.dat
export LANG=en_US.UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }

# The first program a fresh wineserver runs starts Wine's own services, which
# inherit its standard files and keep them open while the server lives; were
# those the caller's (CTest's pipes), the caller would wait for them to close
# long after the check ended. A program with no standard files of the
# caller's starts them.
start_wine_services() {
  wineserver64 -p 60 < /dev/null > /dev/null 2>&1 || true  # one may serve the prefix already
  "$WINE" cmd /c exit < /dev/null > /dev/null 2>&1 || true
}
start_wine_services

sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; sim_pid=; }
INTL='HKCU\Control Panel\International'
cleanup() {
  stop_sim
  "$WINE" reg delete "$INTL" /v sShortDate /f > /dev/null 2>&1 || true
}
trap cleanup EXIT

start_sim() { # log, arguments...
  local log=$1
  shift
  rm -f "$SIM_LINK"
  "$NATIVE/caliper-sim" "$@" --link "$SIM_LINK" --once > "$log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$SIM_LINK" ] && return 0; sleep 0.1; done
  fail "the caliper simulator did not start: $(cat "$log")"
}

# Makes the simulator's pseudo-terminal COM5 of the prefix the way a Wine
# user does (HKLM\Software\Wine\Ports): at its next start Wine links COM5 to
# it and lists it in the serial device map, where the program's port lookup
# finds it as it finds a USB adapter on Windows. Restarts the wineserver.
link_com5() {
  [ -f "$PROGRAM" ] || fail "no test program at $PROGRAM"
  "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$SIM_LINK" /f > /dev/null
  wineserver64 -k 2> /dev/null || true
  wineserver64 -w 2> /dev/null || true
  # Back to a lasting server, so later Wine runs start quickly.
  start_wine_services
  "$WINE" reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' < /dev/null > "$WORK/serialcomm.txt" 2> /dev/null || true
  tr -d '\r' < "$WORK/serialcomm.txt" | grep -q 'COM5$' || fail "Wine did not list COM5 in the serial device map"
  [ "$(readlink "$COM5")" = "$SIM_LINK" ] || fail "Wine did not link COM5 to $SIM_LINK"
}

# check_upload WINDOWS_CLI: loads the test program through COM5 and compares
# the lines the simulator got with those the Linux tool sends.
check_upload() {
  # Loading: the Linux tool first, then the Windows tool through COM5.
  start_sim "$WORK/load-linux.log" load --save "$WORK/loaded-linux.prg"
  "$NATIVE/tablovane-cli" upload "$PROGRAM" --port "$SIM_LINK" > "$WORK/upload-linux.out" 2>&1 ||
    fail "Linux upload: $(cat "$WORK/upload-linux.out")"
  wait "$sim_pid" || true; sim_pid=

  start_sim "$WORK/load-windows.log" load --save "$WORK/loaded-windows.prg"
  t0=$(date +%s.%N)
  "$WINE" "$1" upload "$(winpath "$PROGRAM")" --port COM5 \
    > "$WORK/upload-windows.out" 2>&1 || fail "Windows upload: $(cat "$WORK/upload-windows.out")"
  t1=$(date +%s.%N)
  wait "$sim_pid" || true; sim_pid=
  cmp "$WORK/loaded-linux.prg" "$WORK/loaded-windows.prg" || fail "the Windows upload sent other lines"
  echo "upload through COM5: $(tr -d '\r' < "$WORK/upload-windows.out" | head -1)"
  echo "  simulator: $(grep LOADED "$WORK/load-windows.log")"
  echo "  Linux:     $(grep LOADED "$WORK/load-linux.log")"
  printf '  wall time of the Windows tool: %.2f s\n' "$(echo "$t1 - $t0" | bc)"

}

# check_reception WINDOWS_CLI: receives the sample transfer through COM5 in
# all four forms and compares them with the Linux tool's.
check_reception() {
  # Reception of the sample transfer in all four forms.
  start_sim "$WORK/send-linux.log" send "$SAMPLE"
  "$NATIVE/tablovane-cli" receive --port "$SIM_LINK" --format txt,csv,xlsx,raw --output "$WORK/linux" --timeout 30 \
    > "$WORK/receive-linux.out" 2>&1 || fail "Linux reception: $(cat "$WORK/receive-linux.out")"
  wait "$sim_pid" || true; sim_pid=

  # Dates are written in the user's short date format: Windows' en-US default
  # has four-digit years, Qt's Linux one two. The Windows user's regional
  # setting is made the Linux one, so every byte can be compared.
  "$WINE" reg add "$INTL" /v sShortDate /t REG_SZ /d 'M/d/yy' /f > /dev/null
  start_sim "$WORK/send-windows.log" send "$SAMPLE"
  t0=$(date +%s.%N)
  "$WINE" "$1" receive --port COM5 --format txt,csv,xlsx,raw \
    --output "$(winpath "$WORK/windows")" --timeout 30 \
    > "$WORK/receive-windows.out" 2>&1 || fail "Windows reception: $(cat "$WORK/receive-windows.out")"
  t1=$(date +%s.%N)
  wait "$sim_pid" || true; sim_pid=
  for ext in raw txt csv; do
    cmp "$WORK/linux.$ext" "$WORK/windows.$ext" || fail "received .$ext differs between Linux and Windows"
  done
  # Every part of the workbook must match but its document properties, which
  # hold the time of writing.
  [ "$(unzip -Z1 "$WORK/linux.xlsx")" = "$(unzip -Z1 "$WORK/windows.xlsx")" ] ||
    fail "the received workbooks hold different parts"
  for part in $(unzip -Z1 "$WORK/linux.xlsx" | grep -v '^docProps/core.xml$'); do
    pattern=$(printf '%s' "$part" | sed 's/[][*?]/\\&/g')  # unzip reads names as patterns
    cmp <(unzip -p "$WORK/linux.xlsx" "$pattern") <(unzip -p "$WORK/windows.xlsx" "$pattern") ||
      fail "received workbook part $part differs between Linux and Windows"
  done
  echo "reception through COM5: $(stat -c %s "$WORK/windows.raw") bytes, txt/csv/raw/xlsx equal to Linux"
  printf '  wall time of the Windows tool: %.2f s\n' "$(echo "$t1 - $t0" | bc)"
}
