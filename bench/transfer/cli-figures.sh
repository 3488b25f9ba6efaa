#!/usr/bin/env bash
# The command-line tool's figures for a generated transfer: `convert` to each
# of the four forms under /usr/bin/time -v, best of a few runs, with the
# processor time (user + system) and the peak resident memory.
#
#   bash bench/transfer/cli-figures.sh [BUILD_DIR] [TREES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
TREES=${2:-100000}
RUNS=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/bench/bench_transfer" --trees "$TREES" --save "$work/transfer.dat"
echo "trees $TREES, transfer $(( $(stat -c %s "$work/transfer.dat") / 1024 )) KiB, best of $RUNS"
total=0
for format in txt xlsx raw csv; do
  best_cpu=""
  best_rss=""
  for _ in $(seq "$RUNS"); do
    LANG=en_US.UTF-8 /usr/bin/time -v "$BUILD_DIR/bin/tablovane-cli" convert "$work/transfer.dat" \
      --format "$format" --output "$work/out.$format" 2> "$work/time.txt" > /dev/null
    cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    if [ -z "$best_cpu" ] || awk "BEGIN {exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss=$rss; fi
  done
  printf "  %-5s processor %5.2f s  peak %6.1f MB  output %6d KiB\n" "$format" "$best_cpu" \
    "$(awk "BEGIN {print $best_rss / 1024}")" "$(( $(stat -c %s "$work/out.$format") / 1024 ))"
  [ "$format" = xlsx ] || total=$(awk "BEGIN {print $total + $best_cpu}")
done
echo "  txt + raw + csv processor $total s"
