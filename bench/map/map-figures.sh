#!/usr/bin/env bash
# The command-line tool's figures for the map export: `gis` to each of the
# three formats for a generated transfer with positions (bench_map), under
# /usr/bin/time -v, best of a few runs: processor time (user + system) and
# peak resident memory, against 1.5 s and 64 MB for 100,000 trees.
#
#   bash bench/map/map-figures.sh [BUILD_DIR] [TREES] [RUNS] [CLI]
# CLI is the tool to measure (by default BUILD_DIR/bin/tablovane-cli), so
# that another build of it can be measured on the same transfer.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
TREES=${2:-100000}
RUNS=${3:-3}
CLI=${4:-$BUILD_DIR/bin/tablovane-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/bench/bench_map" --trees "$TREES" --save "$work/transfer.dat"
echo "trees $TREES, transfer $(( $(stat -c %s "$work/transfer.dat") / 1024 )) KiB, best of $RUNS"
status=0
for format in geojson gpx kml; do
  best_cpu=""
  best_rss=""
  for _ in $(seq "$RUNS"); do
    rc=0
    LANG=en_US.UTF-8 /usr/bin/time -v "$CLI" gis "$work/transfer.dat" --format "$format" \
      --output "$work/out.$format" 2> "$work/time.txt" > /dev/null || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "  $format: the tool exited with $rc" >&2
      head -5 "$work/time.txt" >&2
      exit 1
    fi
    cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    if [ -z "$best_cpu" ] || awk "BEGIN {exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss=$rss; fi
  done
  mb=$(awk "BEGIN {print $best_rss / 1024}")
  verdict=ok
  if [ "$TREES" -eq 100000 ] && awk "BEGIN {exit !($best_cpu > 1.5 || $mb > 64)}"; then
    verdict="over the target (1.5 s, 64 MB)"
    status=1
  fi
  printf "  %-7s processor %5.2f s  peak %6.1f MB  output %7d KiB  %s\n" "$format" "$best_cpu" "$mb" \
    "$(( $(stat -c %s "$work/out.$format") / 1024 ))" "$verdict"
done
exit $status
