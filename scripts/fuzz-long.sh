#!/usr/bin/env bash
# Long fuzzing: runs each libFuzzer harness until it has made FUZZ_RUNS
# executions (default 1,000,000) or FUZZ_SECONDS seconds have passed
# (default 600, per harness), then merges the inputs that add coverage
# into tests/fuzz/corpus/<harness> and prints executions and coverage.
#
#   bash scripts/fuzz-long.sh [harness ...]     all harnesses when none named
#
# FUZZ_BUILD chooses the build: "plain" (default, build-fuzz/: libFuzzer
# without the sanitizers, several times faster) or "san" (build-san/, as
# scripts/sanitize.sh builds it, with AddressSanitizer and
# UndefinedBehaviorSanitizer). A crashing input is left in
# build-fuzz/findings/ (or build-san/findings/) and the script goes on with
# the next harness; its exit status is 1 when any harness failed.
# CI does not run this script; it keeps the short runs of sanitize.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_RUNS=${FUZZ_RUNS:-1000000}
FUZZ_SECONDS=${FUZZ_SECONDS:-600}
FUZZ_BUILD=${FUZZ_BUILD:-plain}

case "$FUZZ_BUILD" in
  plain)
    BUILD_DIR=build-fuzz
    TABLOVANE_FUZZ=1 bash scripts/deps.sh
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
      launcher=()
      command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
      CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTABLOVANE_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}"
    fi
    ;;
  san)
    BUILD_DIR=build-san
    TABLOVANE_SANITIZE=1 TABLOVANE_FUZZ=1 bash scripts/deps.sh
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
      CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTABLOVANE_SANITIZE=ON -DTABLOVANE_FUZZ=ON
    fi
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  *)
    echo "FUZZ_BUILD must be plain or san" >&2
    exit 2
    ;;
esac

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for src in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    harnesses+=("${name#fuzz_}")
  done
fi
targets=()
for name in "${harnesses[@]}"; do
  [ -f "tests/fuzz/fuzz_$name.cpp" ] || { echo "no harness tests/fuzz/fuzz_$name.cpp" >&2; exit 2; }
  targets+=("fuzz_$name")
done
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
findings="$BUILD_DIR/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
summary=()
status=0
for name in "${harnesses[@]}"; do
  fuzzer="$BUILD_DIR/fuzz/fuzz_$name"
  corpus="tests/fuzz/corpus/$name"
  mkdir -p "$corpus" "$work/$name"
  cp -r "$corpus"/. "$work/$name"/
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  log="$BUILD_DIR/fuzz-$name.log"
  echo "== fuzzing $name: up to $FUZZ_RUNS executions or ${FUZZ_SECONDS}s"
  result=ok
  if ! "$fuzzer" -runs="$FUZZ_RUNS" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$name-" "${dict[@]}" \
       "$work/$name" > "$log" 2>&1; then
    result=FAILED
    status=1
    echo "fuzzer $name failed:"
    grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==" "$log" | head -20 || true
  fi
  runs=$(grep -E "stat::number_of_executed_units" "$log" | awk '{print $2}' | tail -1)
  [ -n "$runs" ] || runs=$(grep -oE "^#[0-9]+" "$log" | tail -1 | tr -d '#')
  rate=$(grep -E "stat::average_exec_per_sec" "$log" | awk '{print $2}' | tail -1)
  cov=$(grep -oE "cov: [0-9]+ ft: [0-9]+" "$log" | tail -1)
  # Keep only what adds coverage to the stored corpus.
  before=$(ls "$corpus" | wc -l)
  "$fuzzer" -merge=1 -rss_limit_mb=2048 -max_len=65536 "$corpus" "$work/$name" >> "$log" 2>&1 || true
  after=$(ls "$corpus" | wc -l)
  line=$(printf "%-16s %-7s executions %10s (%s/s)  %s  corpus %d -> %d" \
    "$name" "$result" "${runs:-?}" "${rate:-?}" "${cov:-cov: ?}" "$before" "$after")
  echo "$line"
  summary+=("$line")
done
echo
echo "== summary ($FUZZ_BUILD build)"
printf '%s\n' "${summary[@]}"
exit $status
