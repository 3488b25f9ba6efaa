# Debian packages of the Windows cross build, sourced by toolchain.sh and
# build.sh. The toolchain folder may outlive them (a machine set up again
# from the same disk), so the build checks them too.

# What cross-building, packaging and testing under Wine need.
WINDOWS_BUILD_PACKAGES=(cmake ninja-build pkg-config zip
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis
  libboost-dev  # header-only Boost.Math (Student's t of the stand estimate), used from /usr/include
  qt6-translations-l10n) # Qt's own texts (buttons, file dialogs): the same .qm files on every system

# install_missing PACKAGE...: installs those of the packages that are not installed.
install_missing() {
  local missing=() p sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
