#!/usr/bin/env bash
# The installer under Wine: installs silently (/S) into Program Files, checks
# the Start-menu entry and the .prg association, runs the installed
# tablovane-cli.exe with nothing but its own folder (no build folders on the
# DLL path), loads a program into the caliper simulator and receives a
# transfer through COM5 (compared byte for byte with the Linux tool), then
# uninstalls silently and checks that only the program went.
#   wine-install.sh SETUP_EXE NATIVE_BIN WORK_DIR
# For the reception the installed zlib1.dll is put behind the test-only
# serial completion shim (winecomm/winecomm.c), as in wine-e2e.sh; the
# uninstaller removes the folder with it.
set -euo pipefail
SETUP=$(realpath "$1")
NATIVE=$2
WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
source "$(dirname "$0")/wine-common.sh"
# The installed program must find everything in its own folder.
unset WINEPATH QT_PLUGIN_PATH
APPDIR="$WINEPREFIX/drive_c/Program Files/Kolvex Tablovane"
MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kolvex Tablovane.lnk"
APPDATA_SETTINGS='HKCU\Software\Kolvex\Tablovane2'

[ -f "$SETUP" ] || fail "no installer at $SETUP"
rm -rf "$APPDIR"
t0=$(date +%s.%N)
"$WINE" "$(winpath "$SETUP")" /S
for _ in $(seq 300); do [ -f "$APPDIR/uninstall.exe" ] && break; sleep 0.2; done
t1=$(date +%s.%N)
[ -f "$APPDIR/tablovane.exe" ] && [ -f "$APPDIR/tablovane-cli.exe" ] || fail "the programs are not in $APPDIR"
[ -f "$APPDIR/platforms/qwindows.dll" ] || fail "the windows platform plugin was not installed"
[ -f "$MENU" ] || fail "no Start-menu entry at $MENU"
"$WINE" reg query 'HKLM\Software\Classes\.prg' /ve | tr -d '\r' | grep -q 'Kolvex.Tablovane.Program' ||
  fail ".prg is not associated with the program"
"$WINE" reg query 'HKLM\Software\Classes\Kolvex.Tablovane.Program\shell\open\command' /ve | tr -d '\r' |
  grep -qF 'Kolvex Tablovane\tablovane.exe" "%1"' || fail "the .prg open command does not start the program with the file"
# Every DLL a program or plugin imports is installed beside it or is a DLL of
# Windows itself (a plugin whose library is missing fails only when used);
# api-ms-win-* names are API sets that Windows resolves, not files.
missing=
while IFS= read -r -d '' binary; do
  while read -r dll; do
    case ${dll,,} in api-ms-win-*|ext-ms-win-*) continue ;; esac
    [ -n "$(find "$APPDIR" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    [ -n "$(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    missing+=" ${binary#"$APPDIR"/}:$dll"
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$APPDIR" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
[ -z "$missing" ] || fail "imported DLLs that were not installed:$missing"
printf 'silent install: %s files, %s MB, %.1f s\n' "$(find "$APPDIR" -type f | wc -l)" \
  "$(du -sm "$APPDIR" | cut -f1)" "$(echo "$t1 - $t0" | bc)"

# The installed tool works from its folder alone.
"$NATIVE/tablovane-cli" program "$PROGRAM" > "$WORK/program-linux.out" 2>&1
"$WINE" "$APPDIR/tablovane-cli.exe" program "$(winpath "$PROGRAM")" > "$WORK/program-windows.out" 2>&1 ||
  fail "the installed tool did not run: $(cat "$WORK/program-windows.out")"
cmp <(tr -d '\r' < "$WORK/program-linux.out") <(tr -d '\r' < "$WORK/program-windows.out") ||
  fail "the installed tool reads the program differently"
echo "installed tool: $(tr -d '\r' < "$WORK/program-windows.out" | head -1)"

link_com5
check_upload "$APPDIR/tablovane-cli.exe"
bash "$ROOT/scripts/windows/winecomm/build.sh" "$APPDIR"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}zlib1=n,b"
check_reception "$APPDIR/tablovane-cli.exe"

# The installed program starts from its folder: on its first start it writes
# the user's settings.
"$WINE" reg delete "$APPDATA_SETTINGS" /f > /dev/null 2>&1 || true
QT_QPA_PLATFORM=offscreen "$WINE" "$APPDIR/tablovane.exe" < /dev/null > "$WORK/gui.log" 2>&1 &
gui=$!
for _ in $(seq 100); do
  "$WINE" reg query "$APPDATA_SETTINGS" /v language > /dev/null 2>&1 && break
  sleep 0.3
done
kill "$gui" 2> /dev/null || true
wait "$gui" 2> /dev/null || true
"$WINE" reg query "$APPDATA_SETTINGS" /v language > /dev/null 2>&1 ||
  fail "the installed program did not start: it wrote no settings under $APPDATA_SETTINGS"
echo "installed program: started and wrote the user's settings"

# The user's settings outlive the uninstaller.
"$WINE" "$APPDIR/uninstall.exe" /S
for _ in $(seq 300); do [ ! -e "$APPDIR" ] && break; sleep 0.2; done
[ ! -e "$APPDIR" ] || fail "the uninstaller left $APPDIR"
[ ! -e "$MENU" ] || fail "the uninstaller left the Start-menu entry"
! "$WINE" reg query 'HKLM\Software\Classes\Kolvex.Tablovane.Program' > /dev/null 2>&1 ||
  fail "the uninstaller left the .prg association"
"$WINE" reg query "$APPDATA_SETTINGS" > /dev/null 2>&1 || fail "the uninstaller removed the user's settings"
echo "silent uninstall: program folder, menu entry and association gone, the user's settings kept"
echo "PASS"
