#!/usr/bin/env bash
# Configures (once) and builds into build/; the executables and their data
# files land in build/bin. TABLOVANE_WERROR=ON (as CI sets it) makes every
# compiler warning an error; the setting stays in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# A build folder left by another user (root, from an earlier run) cannot be
# written; say so instead of failing deep inside the build.
if [ -e "$BUILD_DIR" ] && ! [ -w "$BUILD_DIR" ]; then
  echo "The folder $BUILD_DIR belongs to $(stat -c %U "$BUILD_DIR") and cannot be written by $(id -un)." >&2
  echo "Remove it (sudo rm -rf $BUILD_DIR) and run the command again." >&2
  exit 1
fi
WERROR_ARG=${TABLOVANE_WERROR:+-DTABLOVANE_WERROR=$TABLOVANE_WERROR}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} $WERROR_ARG
elif [ -n "${CMAKE_ARGS:-}$WERROR_ARG" ]; then
  # Settings given again apply to the existing build folder too.
  [ -n "${CMAKE_ARGS:-}" ] && echo "Applying CMAKE_ARGS to the existing build in $BUILD_DIR: $CMAKE_ARGS"
  cmake -S . -B "$BUILD_DIR" ${CMAKE_ARGS:-} $WERROR_ARG
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
