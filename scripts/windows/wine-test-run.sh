#!/usr/bin/env bash
# Runs one Qt Test program of the Windows build under Wine for CTest.
# Under Wine a test program's standard output to a pipe can be lost, so
# the test writes its log to a file that is shown afterwards; the exit code
# is the test's.
#   wine-test-run.sh TEST.exe [ARGUMENTS...]
set -uo pipefail
export PATH=/usr/lib/wine:$PATH
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
wine64 "$@" -o "Z:${log//\//\\},txt"
status=$?
cat "$log"
exit $status
