#!/usr/bin/env bash
# Builds the Windows version (scripts/windows/build.sh) and runs its whole
# test suite under Wine: CTest with wine64 as the cross-compiling emulator,
# the window tests on Qt's offscreen platform, plus the Windows-only checks
# (registry, COM5 end to end against the caliper simulator, the installer).
# Ends with CTest's summary; arguments go to CTest (-R NAME runs some tests).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
PREFIX=${TABLOVANE_WIN_PREFIX:-/opt/tablovane-win}
export TABLOVANE_WIN_PREFIX=$PREFIX
BUILD=${WIN_BUILD_DIR:-build-win}

bash scripts/windows/build.sh

# A Wine prefix of the tests' own, made once; one persistent wineserver
# serves every test so each start is quick.
export PATH=/usr/lib/wine:$PATH  # Debian's wine64 package keeps wine64 and wineserver64 here
export WINEPREFIX=$ROOT/$BUILD/wine
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  wine64 wineboot --init > /dev/null 2>&1 || true
  wineserver64 -w
fi
# One may already serve this prefix. The server and the services the first
# program starts keep their standard files open while they live: they get
# none of the caller's (see wine-test-run.sh).
wineserver64 -p 60 < /dev/null > /dev/null 2>&1 || true
wine64 cmd /c exit < /dev/null > /dev/null 2>&1 || true

# Qt, libpq and the MinGW runtime for the test programs; the shipped
# programs carry their own copies (see build.sh).
winpath() { echo "Z:${1//\//\\}"; }
GCC_DIR=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name)")
export WINEPATH="$(winpath "$PREFIX/bin");$(winpath "$GCC_DIR");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH=$(winpath "$PREFIX/plugins")
export QT_QPA_PLATFORM=offscreen
# Qt's offscreen platform on Windows reads its fonts from one folder (it has
# no system font list); without one every letter is an empty box of one
# width and the window tests' caption checks measure nothing real. The
# DejaVu fonts are those the Linux tests measure with.
export QT_QPA_FONTDIR=$(winpath /usr/share/fonts/truetype/dejavu)
export LANG=en_US.UTF-8

status=0
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j "$(nproc)" "$@" || status=$?
wineserver64 -k || true
exit $status
