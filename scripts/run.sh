#!/usr/bin/env bash
# Installs what is missing (through sudo for a user who is not root), builds
# and starts the desktop program. The program is never started as root:
# started through sudo, the build and the program run as the user who called
# sudo; started by root itself, it stops before the program with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "$(id -u)" -eq 0 ]; then
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    echo "Building and starting Kolvex Tablovane as $SUDO_USER, not as root."
    exec sudo -u "$SUDO_USER" -H \
      --preserve-env=DISPLAY,WAYLAND_DISPLAY,XAUTHORITY,XDG_RUNTIME_DIR,DBUS_SESSION_BUS_ADDRESS,CMAKE_ARGS,BUILD_DIR \
      bash scripts/run.sh "$@"
  fi
  echo "Kolvex Tablovane is not started as root: its settings and files would belong to root." >&2
  echo "The packages are installed. Run the command again as your own user:" >&2
  echo "  bash scripts/run.sh" >&2
  exit 1
fi
bash scripts/build.sh
exec "${BUILD_DIR:-build}/bin/tablovane" "$@"
