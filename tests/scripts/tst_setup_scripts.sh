#!/usr/bin/env bash
# The README's two commands for a user who is not root but has sudo, and
# for root: packages through sudo, the build and the desktop program never
# as root. sudo, apt-get, dpkg-query and cmake are replaced by recording
# stand-ins on PATH, and the program by a script that records who ran it,
# so nothing is installed, built or started for real. Needs root (to run
# the scripts as another user); skipped otherwise.
set -uo pipefail
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root and setpriv"
  exit 77
fi
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the scripts, so that the build folder they use is the test's own.
mkdir -p "$WORK/src/scripts" "$WORK/fake" "$WORK/log"
cp "$SOURCE"/scripts/{deps,build,run,test}.sh "$WORK/src/scripts/"
chmod 777 "$WORK/log"
cat > "$WORK/fake/sudo" <<'FAKE'
#!/bin/bash
echo "sudo $* (uid $(id -u))" >> "$FAKE_LOG/calls"
exit 0
FAKE
cat > "$WORK/fake/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $* (uid $(id -u))" >> "$FAKE_LOG/calls"
FAKE
cat > "$WORK/fake/dpkg-query" <<'FAKE'
#!/bin/bash
[ -n "${FAKE_MISSING:-}" ] && [ "${@: -1}" = "$FAKE_MISSING" ] && exit 1
echo "install ok installed"
FAKE
# The build: configure writes build.ninja, the build puts a program in
# bin/ that records the user who starts it.
cat > "$WORK/fake/cmake" <<'FAKE'
#!/bin/bash
echo "cmake $* (uid $(id -u))" >> "$FAKE_LOG/calls"
if [ "$1" = -S ]; then mkdir -p "$4" && touch "$4/build.ninja"; exit 0; fi
mkdir -p "$2/bin"
printf '#!/bin/bash\necho "tablovane started (uid $(id -u))" >> "$FAKE_LOG/calls"\n' > "$2/bin/tablovane"
chmod +x "$2/bin/tablovane"
FAKE
chmod +x "$WORK/fake/"*
export PATH="$WORK/fake:$PATH" FAKE_LOG="$WORK/log"
reset() { rm -rf "$WORK/src/build"; : > "$WORK/log/calls"; chmod 666 "$WORK/log/calls"; }
calls() { cat "$WORK/log/calls"; }

# 1. Root, not through sudo: the program is not started; nothing is built.
reset
out=$(cd "$WORK/src" && env -u SUDO_USER bash scripts/run.sh 2>&1); code=$?
[ $code -eq 1 ] || fail "root: exit code $code"
grep -q "not started as root" <<<"$out" || fail "root: no message: $out"
calls | grep -q "tablovane started" && fail "root: the program was started"
calls | grep -q "^cmake" && fail "root: a build was made as root"

# 2. Root through sudo: the script hands itself to the user who called sudo.
reset
out=$(cd "$WORK/src" && SUDO_USER=forester bash scripts/run.sh --extra 2>&1); code=$?
[ $code -eq 0 ] || fail "sudo: exit code $code: $out"
calls | grep -q "^sudo -u forester -H --preserve-env=DISPLAY,.* bash scripts/run.sh --extra (uid 0)" \
  || fail "sudo: not handed to the user: $(calls)"
calls | grep -q "^cmake" && fail "sudo: built as root"

# 3. A user who is not root: builds and starts as that user; a missing
#    package is installed through sudo.
reset
chmod -R a+rwX "$WORK/src"
out=$(cd "$WORK/src" && FAKE_MISSING=libzip-dev setpriv --reuid=65534 --regid=65534 --clear-groups \
      env FAKE_LOG="$WORK/log" FAKE_MISSING=libzip-dev PATH="$PATH" HOME="$WORK" bash scripts/run.sh 2>&1); code=$?
[ $code -eq 0 ] || fail "user: exit code $code: $out"
calls | grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .*libzip-dev (uid 65534)" \
  || fail "user: package not installed through sudo: $(calls)"
calls | grep -q "^cmake --build build .*(uid 65534)" || fail "user: not built as the user: $(calls)"
calls | grep -q "^tablovane started (uid 65534)" || fail "user: program not started as the user: $(calls)"
[ "$(stat -c %u "$WORK/src/build")" = 65534 ] || fail "user: the build folder is not the user's"

# 4. A build folder left by root is named, not failed on deep inside.
reset
mkdir -p "$WORK/src/build" && chmod 755 "$WORK/src/build"
out=$(cd "$WORK/src" && setpriv --reuid=65534 --regid=65534 --clear-groups \
      env FAKE_LOG="$WORK/log" PATH="$PATH" HOME="$WORK" bash scripts/test.sh 2>&1); code=$?
[ $code -eq 1 ] || fail "root's build folder: exit code $code"
grep -q "belongs to root" <<<"$out" || fail "root's build folder: no message: $out"

if [ $failures -gt 0 ]; then
  exit 1
fi
echo "PASS"
