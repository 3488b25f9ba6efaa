#!/bin/sh
# Takes the editor's screenshots under a virtual X server (or Qt's
# offscreen platform when xvfb-run is missing).
# Usage: tools/screenshots/take-screenshots.sh [--first-hour] [build folder] [output folder]
# --first-hour takes the pictures of the first-hour features (modified
# title, Save changes question, Edit menu, recent tables, a failed check)
# with window frames: it needs xvfb-run, a window manager (twm, with
# the settings in twmrc beside this script), the X core fonts of
# xfonts-base and ImageMagick's import.
set -eu
first_hour=
if [ "${1:-}" = "--first-hour" ]; then
    first_hour=--first-hour
    shift
fi
build=${1:-build}
out=${2:-$build/screenshots}
ninja -C "$build" tablovane-screenshots >/dev/null
tool="$build/bin/tablovane-screenshots"
if [ -n "$first_hour" ]; then
    TWMRC="$(dirname "$0")/twmrc" xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh -c 'LC_ALL=C twm -f "$TWMRC" >/dev/null 2>&1 & sleep 1; "$0" "$@"; status=$?; kill $! 2>/dev/null; exit $status' \
        "$tool" --first-hour "$out"
elif command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "$out"
else
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "screenshots in $out"
