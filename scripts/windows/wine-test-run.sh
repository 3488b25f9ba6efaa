#!/usr/bin/env bash
# Runs one Qt Test program of the Windows build under Wine for CTest.
# Under Wine a test program's standard output to a pipe can be lost, so
# the test writes its log to a file that is shown afterwards; the exit code
# is the test's.
#   wine-test-run.sh TEST.exe [ARGUMENTS...]
# The first program a fresh wineserver runs starts Wine's own services
# (services.exe, winedevice.exe, rpcss.exe ...), which inherit that program's
# standard files and keep them open as long as the server lives. Were those
# CTest's pipes, CTest would wait for them to close and time the test out
# although it had finished. So the program's standard files are files too.
set -uo pipefail
export PATH=/usr/lib/wine:$PATH
# Wine hands no QT_ variable to a Windows program (so that the host's Qt
# settings cannot reach it), but passes WINEQT_X on as QT_X: the test's
# platform (offscreen) and plugin path go that way.
for name in $(compgen -e); do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
log=$(mktemp --suffix=.txt)
out=$(mktemp --suffix=.out)
trap 'rm -f "$log" "$out"' EXIT
wine64 "$@" -o "Z:${log//\//\\},txt" < /dev/null > "$out" 2>&1
status=$?
cat "$out" "$log"
exit $status
