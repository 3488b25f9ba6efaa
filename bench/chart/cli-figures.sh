#!/usr/bin/env bash
# The command-line tool's chart figures: `tablovane-cli chart` on the
# generated cases of bench_chart under /usr/bin/time -v, with the elapsed
# time and the peak resident memory of each.
#
#   bash bench/chart/cli-figures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figure() { # name transfer-case extra-options...
  local name=$1 case=$2
  shift 2
  "$BUILD_DIR/bench/bench_chart" --save "$case" "$work/$case.dat"
  QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8 /usr/bin/time -v "$BUILD_DIR/bin/tablovane-cli" chart \
    "$work/$case.dat" --output "$work/$case.png" "$@" 2> "$work/time.txt" > /dev/null || true
  local exit elapsed rss
  exit=$(awk -F': ' '/Exit status/ {print $2}' "$work/time.txt")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  printf "  %-36s exit %s  elapsed %8s  peak %6.1f MB\n" "$name" "$exit" "$elapsed" "$(awk "BEGIN {print $rss / 1024}")"
}
figure "scatter of 100,000 trees" scatter --y Height
figure "bars of 100,000 trees" scatter
figure "40 classes" classes40
figure "one diameter of 99999999 mm" absurd
figure "one diameter of 999999 mm" wide
figure "999999 mm, class width 1 mm" wide --class-width 1
