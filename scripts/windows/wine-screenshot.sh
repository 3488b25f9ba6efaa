#!/usr/bin/env bash
# Screenshot of the Windows program under Wine and Xvfb: the main window with
# the reception window open and its port list unfolded, showing COM5 as the
# program found it in Wine's serial device map (see wine-common.sh).
#   wine-screenshot.sh WINDOWS_BIN NATIVE_BIN OUTPUT.png
# Needs WINEPREFIX; WINEPATH/QT_PLUGIN_PATH when WINDOWS_BIN is a build
# folder rather than an installed program.
set -euo pipefail
WINBIN=$1
NATIVE=$2
OUT=$3
WORK=$(mktemp -d)
source "$(dirname "$0")/wine-common.sh"
for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null ||
    fail "$tool is missing: sudo apt-get install xvfb xdotool imagemagick"
done
link_com5
DISPLAY_NO=${SCREENSHOT_DISPLAY:-:77}
Xvfb "$DISPLAY_NO" -screen 0 1280x800x24 > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; "$WINE" reg delete "$INTL" /v sShortDate /f > /dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
export DISPLAY=$DISPLAY_NO
sleep 1
"$WINE" "$WINBIN/tablovane.exe" > "$WORK/gui.log" 2>&1 &
window=
for _ in $(seq 60); do
  window=$(xdotool search --name "Tablovane" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "the program's window did not appear"
sleep 2
xdotool key --window "$window" alt+t   # Transfers
sleep 1
xdotool key --window "$window" r       # Receive table from caliper
sleep 3
# The port list sits under the storing choices; unfold it.
combo=$(xdotool search --name "Receive data from Caliper" 2>/dev/null | head -1 || true)
if [ -n "$combo" ]; then
  eval "$(xdotool getwindowgeometry --shell "$combo")"
  xdotool mousemove $((X + 250)) $((Y + 303)) click 1
else
  xdotool mousemove 663 453 click 1
fi
sleep 1.5
import -window root "$OUT"
wineserver64 -k 2> /dev/null || true
echo "screenshot: $OUT"
