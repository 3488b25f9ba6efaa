#!/usr/bin/env bash
# Builds the test-only zlib1.dll stand-in of winecomm.c into a folder that
# holds Windows programs: the folder's zlib1.dll (or the MinGW one) is kept
# as zlib1real.dll, and the stand-in forwards every zlib function to it.
#   build.sh FOLDER
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$1
REAL=$DIR/zlib1.dll
if [ -f "$DIR/zlib1real.dll" ]; then
  REAL=$DIR/zlib1real.dll
elif [ ! -f "$REAL" ]; then
  REAL=/usr/x86_64-w64-mingw32/lib/zlib1.dll
fi
[ "$REAL" = "$DIR/zlib1real.dll" ] || cp "$REAL" "$DIR/zlib1real.dll"
DEF=$(mktemp --suffix=.def)
trap 'rm -f "$DEF"' EXIT
{
  echo "LIBRARY zlib1.dll"
  echo "EXPORTS"
  x86_64-w64-mingw32-objdump -p "$DIR/zlib1real.dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' |
    while read -r name; do echo "  $name = zlib1real.$name"; done
} > "$DEF"
x86_64-w64-mingw32-gcc -shared -O2 -Wall -Wextra -o "$DIR/zlib1.dll" "$HERE/winecomm.c" "$DEF"
