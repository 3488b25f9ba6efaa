#!/usr/bin/env bash
# Builds the Debian package of Kolvex Tablovane from a Release build in
# build-deb/ and checks it with lintian:
#
#     bash scripts/package-deb.sh                 # build-deb/tablovane_VERSION_amd64.deb
#     bash scripts/package-deb.sh --install-test  # then installs it with apt, tries it and purges it
#
# The package is made by CPack's DEB generator (cmake/TablovanePackage.cmake).
# --install-test needs root or sudo and changes the machine for its duration:
# it installs the package (and what it depends on), starts the desktop
# program as an ordinary user under Xvfb and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
INSTALL_TEST=0
for arg in "$@"; do
  case $arg in
    --install-test) INSTALL_TEST=1 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: bash scripts/package-deb.sh [--install-test]" >&2; exit 2 ;;
  esac
done
BUILD_DIR=${BUILD_DIR:-build-deb}
if [ -e "$BUILD_DIR" ] && ! [ -w "$BUILD_DIR" ]; then
  echo "The folder $BUILD_DIR belongs to $(stat -c %U "$BUILD_DIR") and cannot be written by $(id -un)." >&2
  echo "Remove it (sudo rm -rf $BUILD_DIR) and run the command again." >&2
  exit 1
fi
bash scripts/deps.sh
# A Release build of what the package holds (no tests, benchmarks or
# picture tools).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF ${CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target package-contents
rm -f "$BUILD_DIR"/tablovane_*.deb
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR"
deb=$(ls "$BUILD_DIR"/tablovane_*.deb)
echo "Checking $deb with lintian"
lintian --fail-on error,warning "$deb"
echo "Package: $deb"
if [ "$INSTALL_TEST" = 1 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  "${as_root[@]}" bash packaging/install-test.sh "$(realpath "$deb")"
fi
