#!/usr/bin/env bash
# Installs a tablovane package with apt on this machine, tries it as a
# forester would and purges it again (scripts/package-deb.sh --install-test):
#
#     packaging/install-test.sh /path/to/tablovane_VERSION_amd64.deb
#
# Checks the tool's version, the desktop's default program for .prg files,
# that the desktop program shows its main window under Xvfb as an ordinary
# user (a user "tablovane-try" is made for it when there is none, and removed
# again), that nothing under /usr changes while the programs run, the manual
# page, the bash completion, and that a purge leaves none of the package's
# files behind. Needs root. The packages apt installs as dependencies stay.
set -uo pipefail
deb=${1:?usage: install-test.sh PACKAGE.deb}
if [ "$(id -u)" -ne 0 ]; then
  echo "The install test needs root (it installs and purges the package)." >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' tablovane 2>/dev/null | grep -q "ok installed"; then
  echo "tablovane is installed already; the test would purge it. Remove it first (apt-get purge tablovane)." >&2
  exit 1
fi
WORK=$(mktemp -d)
chmod 755 "$WORK"
TRY_USER=tablovane-try
made_user=0
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "== $*"; }
cleanup() {
  if dpkg-query -W -f='${Status}' tablovane 2>/dev/null | grep -q installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tablovane >/dev/null 2>&1
  fi
  [ "$made_user" = 1 ] && userdel -r "$TRY_USER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

step "apt-get install $(basename "$deb")"
if ! apt-get install -y "$deb" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log"
  echo "FAIL: apt-get install"
  exit 1
fi
grep -A3 "NEW packages will be installed" "$WORK/install.log" | sed 's/^/   /'
dpkg -L tablovane >"$WORK/files"
echo "   $(wc -l <"$WORK/files") paths installed; Depends: $(dpkg-query -W -f='${Depends}' tablovane)"
touch "$WORK/before-runs"
sleep 1

step "tablovane-cli --version"
version=$(tablovane-cli --version)
echo "   $version"
[ "$version" = "tablovane-cli $(dpkg-query -W -f='${Version}' tablovane | sed 's/-[^-]*$//')" ] ||
  fail "the version does not match the package's"

step "xdg-mime query default application/x-kolvex-tablovane-program"
default=$(xdg-mime query default application/x-kolvex-tablovane-program)
echo "   $default"
[ "$default" = tablovane.desktop ] || fail "the default program for .prg files is '$default'"

step "the desktop program as an ordinary user under Xvfb"
if ! id "$TRY_USER" >/dev/null 2>&1; then
  useradd -m -s /bin/bash "$TRY_USER" && made_user=1
fi
mkdir -m 1777 "$WORK/fb"
runuser -u "$TRY_USER" -- env -i PATH=/usr/bin:/bin HOME="/home/$TRY_USER" LANG=C.UTF-8 FB="$WORK/fb" \
  xvfb-run -a -s "-screen 0 1024x768x24 -fbdir $WORK/fb" bash -c '
    tablovane >"$FB/program.log" 2>&1 &
    program=$!
    window=
    for _ in $(seq 120); do
      window=$(xdotool search --onlyvisible --name "^Kolvex Tablovane" 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.5
    done
    if [ -z "$window" ]; then
      echo "   no main window"; cat "$FB/program.log"; kill $program; exit 1
    fi
    sleep 2
    echo "   window $window \"$(xdotool getwindowname "$window")\", $(xdotool getwindowgeometry "$window" | sed -n "s/ *Geometry: //p")"
    cp "$FB/Xvfb_screen0" "$FB/screen.xwd"
    kill $program
    wait $program 2>/dev/null
    exit 0' || fail "the desktop program showed no main window"
if [ -f "$WORK/fb/screen.xwd" ]; then
  shot=${INSTALL_TEST_SCREENSHOT:-$(dirname "$(realpath "$deb")")/install-test-screen.png}
  python3 "$(dirname "$0")/xwd-to-png.py" "$WORK/fb/screen.xwd" "$shot" && echo "   screenshot: $shot"
fi
[ -d "/home/$TRY_USER/.config/Kolvex" ] && echo "   settings written to /home/$TRY_USER/.config/Kolvex"

step "man tablovane-cli"
MANWIDTH=80 MANPAGER=cat man tablovane-cli >"$WORK/man.txt" 2>"$WORK/man.err" || fail "man tablovane-cli"
sed -n '1p;/^NAME/,/^$/p' "$WORK/man.txt" | sed 's/^/   /'
grep -q "^SYNOPSIS\|^DESCRIPTION" "$WORK/man.txt" || fail "the manual page has no description"

step "bash completion of tablovane-cli"
commands=$(tablovane-cli --help | sed -n '/^Commands:$/,/^$/p' | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p' | sort | xargs)
offered=$(runuser -u "$TRY_USER" -- bash -c '
  source /usr/share/bash-completion/bash_completion
  _completion_loader tablovane-cli
  COMP_WORDS=(tablovane-cli ""); COMP_CWORD=1; COMP_LINE="tablovane-cli "; COMP_POINT=${#COMP_LINE}
  $(complete -p tablovane-cli | sed -n "s/.*-F \([^ ]*\) .*/\1/p") tablovane-cli "" tablovane-cli
  printf "%s\n" "${COMPREPLY[@]}"' | grep -v '^-' | sort | xargs)
echo "   tablovane-cli <Tab>: $offered"
[ -n "$commands" ] && [ "$offered" = "$commands" ] || fail "the completion offers '$offered', the help lists '$commands'"

step "nothing under /usr changed while the programs ran"
changed=$(find /usr -newer "$WORK/before-runs" -path '*tablovane*' 2>/dev/null)
verify=$(dpkg --verify tablovane)
[ -z "$changed$verify" ] && echo "   none (dpkg --verify tablovane is silent)" || fail "changed: $changed $verify"

step "apt-get purge tablovane"
apt-get purge -y tablovane >"$WORK/purge.log" 2>&1 || { cat "$WORK/purge.log"; fail "apt-get purge"; }
left=
while IFS= read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    # Shared folders (/usr/bin, /usr/share/man/man1, ...) stay, as they should.
    [ -d "$path" ] && [ ! -L "$path" ] && [ -n "$(ls -A "$path")" ] && continue
    left+="$path "
  fi
done <"$WORK/files"
for dir in /usr/share/tablovane /usr/share/doc/tablovane; do
  [ -e "$dir" ] && left+="$dir "
done
if [ -z "$left" ]; then
  echo "   no file of the package is left ($(wc -l <"$WORK/files") paths checked)"
else
  fail "left behind: $left"
fi
dpkg-query -W -f='${Status}\n' tablovane 2>/dev/null | sed 's/^/   dpkg status: /'

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "install test passed"
