#!/usr/bin/env bash
# The Debian package as a forester gets it, made by CPack from the build the
# test command has just made (no build of its own): lintian finds no error
# or warning; the files lie where the Filesystem Hierarchy Standard and
# freedesktop.org's rules put them and pass their validators; unpacked with dpkg-deb into a
# temporary folder, the tools run from there, find their data in
# usr/share/tablovane, give the same bytes as the build tree's tool and
# write nothing beside themselves (the test runs as root in CI, where that
# folder could be written); the manual page reads with man -l, and the bash
# completion offers exactly the commands, options and choices the tool's own
# help names.
#
#     tst_package_deb.sh BUILD_DIR VERSION
#
# Skipped (77) where the Debian tools are missing or the build made no
# manual pages.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
VERSION=$2
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (bash scripts/deps.sh installs it)"
    exit 77
  fi
done
if [ ! -f /usr/share/bash-completion/bash_completion ]; then
  echo "SKIP: bash-completion is not installed"
  exit 77
fi
if [ ! -f "$BUILD/package-files/tablovane-cli.1.gz" ]; then
  echo "SKIP: the build made no manual pages (help2man missing when it was configured)"
  exit 77
fi
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
seconds() { date +%s%N; }
elapsed() { local ms=$((($(seconds) - $1) / 1000000)); printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)); }

start=$(seconds)
if ! cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$WORK"/out/tablovane_*.deb)
echo "packaged $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) in $(elapsed "$start") s"
[ "$(basename "$deb")" = "tablovane_${VERSION}-1_amd64.deb" ] || fail "package file name $(basename "$deb")"

# --- The control fields ---
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tablovane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "${VERSION}-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
# Found by dpkg-shlibdeps in the executables, and the plugins Qt loads.
for package in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6sql6 libxlsxwriter libzip4 \
               qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-psql; do
  [[ ", $depends" == *", $package"* ]] || fail "Depends lacks $package: $depends"
done

# --- lintian ---
start=$(seconds)
if ! lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1; then
  cat "$WORK/lintian.log"
  fail "lintian"
fi
echo "lintian: $(elapsed "$start") s, $(grep -c . "$WORK/lintian.log") line(s) of remarks"

# --- The files and where they lie ---
ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT"
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' -e '^\./usr$')
[ -z "$outside" ] || fail "files outside /usr: $outside"
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -q '^\./usr/local'; then fail "files under /usr/local"; fi
for path in usr/bin/tablovane usr/bin/tablovane-cli usr/bin/tablovane-caliper-sim \
            usr/share/tablovane/InterpreterWords.txt usr/share/tablovane/reports/sovel1.dev \
            usr/share/tablovane/cubic.val usr/share/tablovane/caliper-sim-sample.dat \
            usr/share/tablovane/caliper-sim-gps-sample.dat \
            usr/share/doc/tablovane/copyright usr/share/doc/tablovane/changelog.Debian.gz \
            "usr/share/doc/tablovane/Tablovane User Manual PC 1000.pdf" \
            "usr/share/doc/tablovane/Tablovane User Manual Calipers and Data collectors 1000.pdf" \
            usr/share/applications/tablovane.desktop \
            usr/share/metainfo/com.kolvex.tablovane.metainfo.xml \
            usr/share/mime/packages/tablovane-program.xml \
            usr/share/icons/hicolor/scalable/apps/tablovane.svg \
            usr/share/man/man1/tablovane.1.gz usr/share/man/man1/tablovane-cli.1.gz \
            usr/share/man/man1/tablovane-caliper-sim.1.gz \
            usr/share/bash-completion/completions/tablovane-cli; do
  [ -e "$ROOT/$path" ] || fail "missing /$path"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/tablovane.png
  file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "icon ${size}x${size}: $(file -b "$icon")"
done
# The manuals in the documentation folder are the ones the Help menu opens.
for manual in "$ROOT"/usr/share/tablovane/*.pdf; do
  [ -e "$ROOT/usr/share/doc/tablovane/$(basename "$manual")" ] || fail "manual $(basename "$manual") not in /usr/share/doc/tablovane"
done
zcat "$ROOT/usr/share/doc/tablovane/changelog.Debian.gz" | head -1 | grep -q "^tablovane (${VERSION}-1) " ||
  fail "changelog: $(zcat "$ROOT/usr/share/doc/tablovane/changelog.Debian.gz" | head -1)"
head -1 "$ROOT/usr/share/doc/tablovane/copyright" |
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || fail "copyright format"
grep -q '^License: GPL-3.0-or-later$' "$ROOT/usr/share/doc/tablovane/copyright" || fail "copyright licence"
desktop-file-validate "$ROOT/usr/share/applications/tablovane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/com.kolvex.tablovane.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
  { cat "$WORK/appstream.log"; fail "appstreamcli validate"; }
grep -q "<release version=\"$VERSION\"" "$ROOT/usr/share/metainfo/com.kolvex.tablovane.metainfo.xml" ||
  fail "the metainfo's newest release is not $VERSION"

# --- The unpacked programs ---
BIN=$ROOT/usr/bin
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/config XDG_DATA_HOME=$WORK/home/data
export XDG_RUNTIME_DIR=$WORK/home/runtime LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$WORK/before-runs"
sleep 1
[ "$("$BIN/tablovane-cli" --version)" = "tablovane-cli $VERSION" ] || fail "tablovane-cli --version: $("$BIN/tablovane-cli" --version)"
[ "$("$BIN/tablovane" --version)" = "tablovane $VERSION" ] || fail "tablovane --version: $("$BIN/tablovane" --version)"
"$BIN/tablovane-caliper-sim" --help | grep -q "send FILE" || fail "tablovane-caliper-sim --help"
file -b "$BIN/tablovane-cli" | grep -q "stripped" && ! file -b "$BIN/tablovane-cli" | grep -q "not stripped" ||
  fail "tablovane-cli is not stripped"
file -b "$BIN/tablovane-caliper-sim" | grep -q "not stripped" && fail "tablovane-caliper-sim is not stripped"

# A program read and saved with the caliper words of German: the words come
# from the package's data folder, and the bytes are the build tree's.
PRG=$SOURCE/tests/data/model/example.prg
"$BIN/tablovane-cli" program "$PRG" --write "$WORK/packaged.prg" --language 3000 >"$WORK/program.out" ||
  fail "program read and write"
"$BUILD/bin/tablovane-cli" program "$PRG" --write "$WORK/built.prg" --language 3000 >/dev/null
cmp -s "$WORK/packaged.prg" "$WORK/built.prg" || fail "the packaged tool saved other bytes than the built one"
grep -Eq ': [0-9]+$' "$WORK/program.out" || fail "program printed no maximum: $(cat "$WORK/program.out")"
# A conversion of the packaged sample transfer, to each form.
for form in txt csv raw; do
  "$BIN/tablovane-cli" convert "$ROOT/usr/share/tablovane/caliper-sim-sample.dat" --format $form \
    --output "$WORK/packaged.$form" || fail "convert --format $form"
  "$BUILD/bin/tablovane-cli" convert "$ROOT/usr/share/tablovane/caliper-sim-sample.dat" --format $form \
    --output "$WORK/built.$form"
  cmp -s "$WORK/packaged.$form" "$WORK/built.$form" || fail "convert --format $form differs from the build's"
done
# The stock report with the class table of the data folder (its default).
"$BIN/tablovane-cli" stock "$ROOT/usr/share/tablovane/caliper-sim-sample.dat" --output "$WORK/stock.xlsx" \
  2>"$WORK/stock.err" || { cat "$WORK/stock.err"; fail "stock with the packaged class table"; }
# A program loaded into the packaged simulator: the tool keeps output.prg,
# which goes to the user's data folder, never to usr/share/tablovane.
timeout 120 "$BIN/tablovane-caliper-sim" load --link "$WORK/caliper" --once --save "$WORK/loaded.prg" \
  >"$WORK/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$WORK/caliper" ] && break; sleep 0.1; done
timeout 60 "$BIN/tablovane-cli" upload "$PRG" --port "$WORK/caliper" >"$WORK/upload.out" 2>&1 ||
  { cat "$WORK/upload.out"; fail "upload to the packaged simulator"; }
kill $sim 2>/dev/null  # it ends by itself after one load; not when the upload failed
wait $sim
grep -q "Program is loaded" "$WORK/upload.out" || fail "upload: $(cat "$WORK/upload.out")"
[ -f "$XDG_DATA_HOME/Kolvex/Tablovane/output.prg" ] || fail "output.prg is not in the user's data folder"
written=$(find "$ROOT" -newer "$WORK/before-runs" -not -type d)
[ -z "$written" ] || fail "the programs wrote into the unpacked package: $written"

# --- The manual pages ---
for page in tablovane tablovane-cli tablovane-caliper-sim; do
  MANWIDTH=80 man -l "$ROOT/usr/share/man/man1/$page.1.gz" >"$WORK/$page.txt" 2>"$WORK/$page.err" ||
    fail "man -l $page"
  [ ! -s "$WORK/$page.err" ] || { cat "$WORK/$page.err"; fail "man -l $page complains"; }
  grep -q "^NAME" "$WORK/$page.txt" && grep -q "^SYNOPSIS\|^DESCRIPTION" "$WORK/$page.txt" || fail "$page.1 has no NAME/DESCRIPTION"
done
grep -q "$VERSION" "$WORK/tablovane-cli.txt" || fail "tablovane-cli.1 does not name version $VERSION"

# --- Bash completion against the tool's own help ---
# The commands as the help lists them (read here on its own, not by the
# script that generated the completion).
commands=$("$BIN/tablovane-cli" --help | sed -n '/^Commands:$/,/^$/p' | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p' | sort)
[ -n "$commands" ] || fail "no commands in tablovane-cli --help"
for command in $commands; do
  grep -q "$command" "$WORK/tablovane-cli.txt" || fail "the manual page does not name the command $command"
done
# complete LINE: what the completion offers for the last word of LINE, sorted.
complete_line() {
  (cd "$WORK/files" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    compopt() { builtin compopt "$@" 2>/dev/null; return 0; }  # outside a real completion
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tablovane_cli tablovane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$ROOT/usr/share/bash-completion/completions/tablovane-cli" "$1")
}
mkdir -p "$WORK/files"
touch "$WORK/files/stand.RAW" "$WORK/files/plot.prg"
expect() {  # expect LINE WORDS...: the completion offers exactly WORDS
  local line=$1; shift
  local got wanted
  got=$(complete_line "$line")
  wanted=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$wanted" ] || fail "completing '$line': got [$(echo $got)], the help says [$(echo $wanted)]"
}
expect "tablovane-cli " $commands --help --version
# Each command's options, as its help lists them; choices of --format.
for command in $commands; do
  help=$("$BIN/tablovane-cli" "$command" --help)
  if echo "$help" | grep -q '^Options:$'; then
    options=$(echo "$help" | sed -n '/^Options:$/,/^$/p' | grep -o '^  \(-h, \)\?--[a-z0-9-]*' | sed 's/.*--/--/')
    expect "tablovane-cli $command --" $options
    format=$(echo "$help" | sed -n 's/^  --format \([^ ]*\).*/\1/p')
    if [ -n "$format" ]; then
      # shellcheck disable=SC2046 # one word per choice
      expect "tablovane-cli $command --format " $(echo "$format" | tr '|,' '  ')
    fi
  fi
done
expect "tablovane-cli convert --language " 0 1000 2000 3000 4000 5000 6000 7000 8000 9000
expect "tablovane-cli receive --format txt,c" txt,csv
expect "tablovane-cli convert st" stand.RAW
expect "tablovane-cli program --write=pl" plot.prg
# The archive's commands, as its help lists them.
subcommands=$("$BIN/tablovane-cli" archive --help | sed -n '/^Commands:$/,/^$/p' | grep -o '^  [a-z][a-z0-9-]*' | tr -d ' ')
[ -n "$subcommands" ] || fail "archive --help lists no commands"
expect "tablovane-cli archive " $subcommands
expect "tablovane-cli archive --database sqlite:x " $subcommands
expect "tablovane-cli archive export 3 --format " txt csv xlsx raw
expect "tablovane-cli archive --database sqlite:x export 3 --format " txt csv xlsx raw
expect "tablovane-cli archive list --format " tsv

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
