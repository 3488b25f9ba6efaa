#!/bin/sh
# Takes the editor's screenshots under a virtual X server (or Qt's
# offscreen platform when xvfb-run is missing).
# Usage: tools/screenshots/take-screenshots.sh [build folder] [output folder]
set -eu
build=${1:-build}
out=${2:-$build/screenshots}
ninja -C "$build" tablovane-screenshots >/dev/null
tool="$build/bin/tablovane-screenshots"
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "$out"
else
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
echo "screenshots in $out"
