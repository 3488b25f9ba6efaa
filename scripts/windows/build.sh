#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-win/ with the
# toolchain that scripts/windows/toolchain.sh made, then packages them: a
# portable zip (Tablovane-VERSION-win64.zip) and an NSIS installer
# (Tablovane-VERSION-setup.exe), both in build-win/.
#
# Files that build-time tools generate (the manuals) come from a native build
# of the same commit in build/ (made here when needed), so Windows ships the
# same bytes as Linux.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
PREFIX=${TABLOVANE_WIN_PREFIX:-/opt/tablovane-win}
export TABLOVANE_WIN_PREFIX=$PREFIX
BUILD=${WIN_BUILD_DIR:-build-win}
NATIVE=${BUILD_DIR:-build}
MINGW=x86_64-w64-mingw32

if [ ! -f "$PREFIX/.done-qtcharts" ]; then
  echo "The Windows toolchain is not in $PREFIX: run scripts/windows/toolchain.sh first." >&2
  exit 1
fi

source scripts/windows/packages.sh
install_missing "${WINDOWS_BUILD_PACKAGES[@]}"

# The native build provides the generated files.
BUILD_DIR=$NATIVE bash scripts/build.sh

# Boost's headers (header-only, from Debian's libboost-dev) reach the cross
# compiler through a folder of their own, so that no other header of the
# build machine can be picked up in place of MinGW's.
mkdir -p "$BUILD/boost-include"
ln -sfn /usr/include/boost "$BUILD/boost-include/boost"
BOOST_ARG=-DTABLOVANE_BOOST_INCLUDE_DIR=$(cd "$BUILD/boost-include" && pwd)

if [ ! -f "$BUILD/build.ninja" ]; then
  launcher=()  # a rebuild of the same sources is quick where ccache is installed
  command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=/ \
  cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/scripts/windows/mingw-w64.cmake" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DTABLOVANE_HOST_BIN_DIR="$ROOT/$NATIVE/bin" "${launcher[@]}" \
    "$BOOST_ARG" \
    ${WIN_CMAKE_ARGS:-}
elif ! grep -q '^TABLOVANE_BOOST_INCLUDE_DIR:.*boost-include' "$BUILD/CMakeCache.txt"; then
  # A build folder configured before the stand estimate needed Boost.
  PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=/ cmake -S . -B "$BUILD" "$BOOST_ARG"
fi
PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig cmake --build "$BUILD" --parallel "$(nproc)"

VERSION=$(sed -n 's/^project(Tablovane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
STAGE=$BUILD/stage/Tablovane
rm -rf "$BUILD/stage"
mkdir -p "$STAGE"

# The programs, the data files beside them, the manuals of the native build.
cp "$BUILD/bin/tablovane.exe" "$BUILD/bin/tablovane-cli.exe" "$STAGE/"
(cd "$NATIVE/bin" && find . -type f ! -perm -u+x -print0) |
  while IFS= read -r -d '' f; do
    mkdir -p "$STAGE/$(dirname "$f")"
    cp "$NATIVE/bin/$f" "$STAGE/$f"
  done
rm -f "$STAGE/caliper-sim-sample.dat"
cp LICENSE "$STAGE/LICENSE.txt"

# Qt plugins are loaded at run time, so they are named here; every DLL that
# the programs and the plugins import is then found and copied.
# (Qt 6 prints on Windows from Qt6PrintSupport.dll itself, without a plugin.)
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll)
for f in imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qico.dll \
         imageformats/qsvg.dll sqldrivers/qsqlpsql.dll iconengines/qsvgicon.dll; do
  [ -f "$PREFIX/plugins/$f" ] && plugins+=("$f")
done
for p in "${plugins[@]}"; do
  mkdir -p "$STAGE/$(dirname "$p")"
  cp "$PREFIX/plugins/$p" "$STAGE/$p"
done
bash scripts/windows/copy-dlls.sh "$STAGE" "$STAGE"/*.exe "$STAGE"/*/*.dll

# A qt.conf beside the programs keeps Qt from looking for its plugins in the
# build machine's folders; Qt's own texts (buttons, file dialogs) in the
# program's languages are then found in the folder translations beside them.
# The test programs get the same, so that they find the texts as the program
# does.
QT_CATALOGS=/usr/share/qt6/translations
for dir in "$STAGE" "$BUILD/tests"; do
  printf '[Paths]\nPlugins = .\n' > "$dir/qt.conf"
  mkdir -p "$dir/translations"
  for variant in fi es de cs ru fr pt_PT pt_BR pl; do
    for catalog in "$QT_CATALOGS/qt_$variant.qm" "$QT_CATALOGS/qtbase_$variant.qm"; do
      if [ -f "$catalog" ]; then cp "$catalog" "$dir/translations/"; fi
    done
  done
done

ZIP=$BUILD/Tablovane-$VERSION-win64.zip
rm -f "$ZIP"
(cd "$BUILD/stage" && zip -qr "$OLDPWD/$ZIP" Tablovane)
echo "Portable: $ZIP"

SETUP=$BUILD/Tablovane-$VERSION-setup.exe
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$ROOT/$STAGE" -DOUTFILE="$ROOT/$SETUP" \
  -DICON="$ROOT/data/desktop/tablovane.ico" scripts/windows/installer.nsi
echo "Installer: $SETUP"
