#!/usr/bin/env bash
# `tablovane-cli stand` on the benchmark's transfer (50,000 trees on 1,000
# plots unless told otherwise) under /usr/bin/time -v: processor time (user +
# system) and peak resident memory, best of a few runs.
#
#   bash bench/stand/cli-figures.sh [BUILD_DIR] [TREES] [PLOTS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
TREES=${2:-50000}
PLOTS=${3:-1000}
RUNS=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/bench/bench_stand" --trees "$TREES" --plots "$PLOTS" --save "$work/transfer.dat"
echo "trees $TREES on $PLOTS plots, transfer $(( $(stat -c %s "$work/transfer.dat") / 1024 )) KiB, best of $RUNS"
for format in tsv xlsx; do
  best_cpu=""
  best_rss=""
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -v "$BUILD_DIR/bin/tablovane-cli" stand "$work/transfer.dat" --plot-radius 9.77 \
      --stand-area 250 --height Height --form-factor 0.45 --format "$format" --output "$work/out.$format" \
      2> "$work/time.txt" > /dev/null
    cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    if [ -z "$best_cpu" ] || awk "BEGIN {exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss=$rss; fi
  done
  printf "  %-5s processor %5.2f s  peak %6.1f MB\n" "$format" "$best_cpu" "$(awk "BEGIN {print $best_rss / 1024}")"
done
