#!/usr/bin/env bash
# Configures (once) and builds into build/; the executables and their data
# files land in build/bin. TABLOVANE_WERROR=ON (as CI sets it) makes every
# compiler warning an error; the setting stays in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WERROR_ARG=${TABLOVANE_WERROR:+-DTABLOVANE_WERROR=$TABLOVANE_WERROR}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} $WERROR_ARG
elif [ -n "$WERROR_ARG" ]; then
  cmake -S . -B "$BUILD_DIR" $WERROR_ARG
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
