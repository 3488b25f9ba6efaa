#!/usr/bin/env bash
# The sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-san/: runs every test there, then each libFuzzer harness for a
# bounded time on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
TABLOVANE_SANITIZE=1 TABLOVANE_FUZZ=1 bash scripts/deps.sh
BUILD_DIR=build-san
# TABLOVANE_WERROR=ON (as CI sets it) makes clang's warnings errors too.
WERROR_ARG=${TABLOVANE_WERROR:+-DTABLOVANE_WERROR=$TABLOVANE_WERROR}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTABLOVANE_SANITIZE=ON -DTABLOVANE_FUZZ=ON ${CMAKE_ARGS:-} $WERROR_ARG
elif [ -n "${CMAKE_ARGS:-}$WERROR_ARG" ]; then
  # Settings given again apply to the existing build folder too.
  [ -n "${CMAKE_ARGS:-}" ] && echo "Applying CMAKE_ARGS to the existing build in $BUILD_DIR: $CMAKE_ARGS"
  cmake -S . -B "$BUILD_DIR" ${CMAKE_ARGS:-} $WERROR_ARG
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt's own libraries are not instrumented; their one-time allocations are not our leaks.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)"

FUZZ_SECONDS=${FUZZ_SECONDS:-60}
# The corpus copies go when the script ends; an input that made a fuzzer
# fail is kept in the build folder, and its path printed, to reproduce it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
crashes=$BUILD_DIR/fuzz-crashes
mkdir -p "$crashes"
status=0
for fuzzer in "$BUILD_DIR"/fuzz/fuzz_*; do
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  mkdir -p "$work/$name"
  cp -r tests/fuzz/corpus/"$name"/. "$work/$name"/ 2>/dev/null || true
  dict=()
  [ -f tests/fuzz/"$name".dict ] && dict=(-dict=tests/fuzz/"$name".dict)
  echo "== fuzzing $name for ${FUZZ_SECONDS}s"
  if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
       -seed="${FUZZ_SEED:-1}" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/$name-" "${dict[@]}" \
       "$work/$name" > "$work/$name.log" 2>&1; then
    echo "fuzzer $name failed:"; tail -40 "$work/$name.log"; status=1
    for input in "$crashes/$name"-*; do
      [ -e "$input" ] && echo "the failing input is kept: $input (run: $fuzzer $input)"
    done
  fi
  grep -E "cov:" "$work/$name.log" | tail -1 || true
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$work/$name.log" || true
done
exit $status
