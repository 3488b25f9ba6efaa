#!/usr/bin/env bash
# Builds, once, everything the Windows cross build links against, into a
# cache folder (TABLOVANE_WIN_PREFIX, default /opt/tablovane-win): Qt 6.4.2
# (qtbase from Debian's source package; Serial Port and Charts from the
# upstream archives in ../shared/third-party), SQLite, libpq, libzip and
# libxlsxwriter. Every source comes from Debian's package archive or the
# checked third-party folder; nothing else is downloaded. A step that is
# already done is skipped; each step says how long it took.
# -E: the ERR trap below also fires for a command failing inside a step's
# function, so the failing step is named.
set -Eeuo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PREFIX=${TABLOVANE_WIN_PREFIX:-/opt/tablovane-win}
# The upstream archives of the two Qt modules lie in shared/third-party
# beside the checkout (or beside the main checkout of a git worktree).
THIRD_PARTY=${TABLOVANE_THIRD_PARTY:-}
if [ -z "$THIRD_PARTY" ]; then
  common=$(cd "$ROOT" && git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  for d in "$ROOT/../shared/third-party" "${common:+$(dirname "$common")/../shared/third-party}"; do
    if [ -n "$d" ] && [ -f "$d/SHA256SUMS" ]; then THIRD_PARTY=$(cd "$d" && pwd); break; fi
  done
fi
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN=$ROOT/scripts/windows/mingw-w64.cmake
HOST=x86_64-w64-mingw32
SRC=$PREFIX/src
export TABLOVANE_WIN_PREFIX=$PREFIX

SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
source "$ROOT/scripts/windows/packages.sh"

CURRENT_STEP=
trap '[ -n "$CURRENT_STEP" ] && echo "== $CURRENT_STEP: FAILED (see the logs in $SRC)"' ERR
step() { # name, function; any failing command stops the whole script
  local name=$1 fn=$2 stamp=$PREFIX/.done-$1
  if [ -f "$stamp" ]; then echo "== $name: already built"; return; fi
  echo "== $name: building"
  local t0=$SECONDS
  CURRENT_STEP=$name
  "$fn"
  CURRENT_STEP=
  touch "$stamp"
  echo "== $name: done in $((SECONDS - t0)) s"
}

install_packages() {
  local extra=(dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools bison flex)
  # apt-get source needs a deb-src entry for the archive the machine uses.
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local uri suites
    # The archive and suites come from the machine's own package sources
    # (deb822 .sources files, else the one-line sources.list form).
    uri=$(grep -rhs '^URIs:.*debian/\?$' /etc/apt/sources.list.d/*.sources | head -1 | awk '{print $2}')
    if [ -n "$uri" ]; then
      suites=$(grep -rhs -A1 "^URIs: $uri\$" /etc/apt/sources.list.d/*.sources | grep '^Suites:' | head -1 | cut -d' ' -f2-)
    else
      local line
      line=$(grep -hs '^deb \(\[[^]]*\] \)\?[^ ]*debian/\? ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | head -1)
      uri=$(echo "$line" | sed 's/^deb \(\[[^]]*\] \)\?//' | awk '{print $1}')
      suites=$(echo "$line" | sed 's/^deb \(\[[^]]*\] \)\?//' | awk '{print $2}')
    fi
    if [ -z "$uri" ] || [ -z "$suites" ]; then
      echo "The machine's package sources name no Debian archive to take the source packages from." >&2
      echo "Add a deb-src entry for your Debian mirror to /etc/apt/sources.list.d/ and run this script again." >&2
      exit 1
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$suites" | $SUDO tee /etc/apt/sources.list.d/tablovane-deb-src.sources >/dev/null
    # The new entry's package lists must be fetched even when nothing is missing.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  fi
  install_missing "${WINDOWS_BUILD_PACKAGES[@]}" "${extra[@]}"
}

fetch_source() { # Debian source package -> echoes its unpacked folder
  local pkg=$1
  mkdir -p "$SRC/$pkg"
  local dir
  dir=$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
  if [ -z "$dir" ]; then
    (cd "$SRC/$pkg" && apt-get source -qq "$pkg" >/dev/null)
    dir=$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

cmake_static() { # source dir, build dir, extra args...
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" --parallel "$JOBS" >/dev/null
  cmake --install "$build" >/dev/null
}

build_sqlite() {
  local dir
  dir=$(fetch_source sqlite3)
  rm -rf "$SRC/sqlite-build" && mkdir -p "$SRC/sqlite-build"
  # The amalgamation is made with the host's tools, then compiled for Windows
  # as one static library.
  (cd "$SRC/sqlite-build" && "$dir/configure" --disable-tcl --disable-readline >/dev/null &&
    make -j"$JOBS" sqlite3.c >/dev/null &&
    $HOST-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
      -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1 -c sqlite3.c -o sqlite3.o &&
    $HOST-ar rcs libsqlite3.a sqlite3.o &&
    mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" &&
    cp sqlite3.h sqlite3ext.h "$PREFIX/include/" && cp libsqlite3.a "$PREFIX/lib/" &&
    # The version is the one of the source just built, as its header says.
    version=$(sed -n 's/^#define SQLITE_VERSION *"\([0-9.]*\)".*/\1/p' sqlite3.h) &&
    [ -n "$version" ] &&
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
      "$PREFIX" "$version" > "$PREFIX/lib/pkgconfig/sqlite3.pc")
}

build_libpq() {
  local dir
  dir=$(fetch_source postgresql-15)
  rm -rf "$SRC/libpq-build" && mkdir -p "$SRC/libpq-build"
  (cd "$SRC/libpq-build" &&
    "$dir/configure" --host=$HOST --prefix="$PREFIX" --without-readline --without-zlib \
      --without-icu --without-openssl --without-gssapi --without-ldap >/dev/null &&
    make -C src/include -j"$JOBS" >/dev/null &&
    make -C src/common -j"$JOBS" >/dev/null &&
    make -C src/port -j"$JOBS" >/dev/null &&
    make -C src/interfaces/libpq -j"$JOBS" >/dev/null &&
    make -C src/interfaces/libpq install >/dev/null &&
    make -C src/include install >/dev/null)
}

build_qtbase() {
  local dir
  dir=$(fetch_source qt6-base)
  # PostgreSQL's MinGW build installs its import library as libpq.a.
  local psql=OFF pqlib=$PREFIX/lib/libpq.a
  [ -f "$PREFIX/lib/libpq.dll" ] && [ -f "$pqlib" ] && psql=ON
  local args=(-G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_freetype=ON -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON
    -DFEATURE_sql_psql=$psql -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF
    -DSQLite3_INCLUDE_DIR="$PREFIX/include" -DSQLite3_LIBRARY="$PREFIX/lib/libsqlite3.a"
    -DPostgreSQL_INCLUDE_DIR="$PREFIX/include" -DPostgreSQL_LIBRARY="$pqlib")
  # An interrupted build (qtbase takes the better part of an hour) goes on
  # where it stopped, when it was configured with the same arguments.
  local stamp=$SRC/qtbase-build/.tablovane-configured
  if [ ! -f "$SRC/qtbase-build/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
    rm -rf "$SRC/qtbase-build"
    cmake -S "$dir" -B "$SRC/qtbase-build" "${args[@]}" > "$SRC/qtbase-configure.log"
    echo "${args[*]}" > "$stamp"
  fi
  cmake --build "$SRC/qtbase-build" --parallel "$JOBS" > "$SRC/qtbase-build.log"
  cmake --install "$SRC/qtbase-build" >/dev/null
}

qt_cmake_module() { # module source dir, name: configures with the cross-built Qt's toolchain file
  local src=$1 name=$2
  rm -rf "$SRC/${name}-build"
  cmake -S "$src" -B "$SRC/${name}-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    > "$SRC/${name}-configure.log" 2>&1
  cmake --build "$SRC/${name}-build" --parallel "$JOBS" > "$SRC/${name}-build.log" 2>&1
  cmake --install "$SRC/${name}-build" >/dev/null
}

qt_module() { # upstream archive name in the third-party folder
  local name=$1
  [ -n "$THIRD_PARTY" ] || { echo "No shared/third-party folder with the Qt module archives (set TABLOVANE_THIRD_PARTY)"; return 1; }
  (cd "$THIRD_PARTY" && sha256sum -c --ignore-missing --quiet SHA256SUMS)
  rm -rf "$SRC/${name}-src"
  mkdir -p "$SRC/${name}-src"
  tar -xJf "$THIRD_PARTY/${name}-everywhere-src-6.4.2.tar.xz" -C "$SRC/${name}-src" --strip-components=1
  qt_cmake_module "$SRC/${name}-src" "$name"
}
build_qtserialport() { qt_module qtserialport; }
build_qtsvg() { # the charts' SVG export uses it, when Debian serves its source
  qt_cmake_module "$QTSVG_SOURCE" qtsvg
}
build_qtcharts() { qt_module qtcharts; }

build_libzip() {
  local dir
  dir=$(fetch_source libzip)
  cmake_static "$dir" "$SRC/libzip-build" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_libxlsxwriter() {
  local dir
  dir=$(fetch_source libxlsxwriter)
  cmake_static "$dir" "$SRC/libxlsxwriter-build" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DUSE_SYSTEM_MINIZIP=OFF
}

T0=$SECONDS
install_packages
$SUDO mkdir -p "$PREFIX"
$SUDO chown "$(id -u):$(id -g)" "$PREFIX"
mkdir -p "$SRC"
step sqlite build_sqlite
step libzip build_libzip
step libxlsxwriter build_libxlsxwriter
step libpq build_libpq
step qtbase build_qtbase
step qtserialport build_qtserialport
# Debian lists the source of Qt SVG but its archive may not be served; the
# Windows build then leaves out the SVG export of the charts.
QTSVG_SOURCE=
[ -f "$PREFIX/.done-qtsvg" ] || QTSVG_SOURCE=$(fetch_source qt6-svg 2>/dev/null || true)
if [ -f "$PREFIX/.done-qtsvg" ] || [ -n "$QTSVG_SOURCE" ]; then
  step qtsvg build_qtsvg
else
  echo "== qtsvg: the source package qt6-svg is not served; building without Qt SVG"
fi
step qtcharts build_qtcharts
echo "Toolchain ready in $PREFIX ($((SECONDS - T0)) s)"
