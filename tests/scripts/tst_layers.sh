#!/usr/bin/env bash
# The layers keep to their places: the core includes nothing of widgets
# (Qt Widgets, Charts, Print Support) and nothing of the windows or of the
# drawing to files; the command-line tool and the drawing to files include
# nothing of the windows. A header is "of the windows" when the include
# names a file under src/gui that is not also one of the including layer's
# own.
#   tst_layers.sh SOURCE_DIR QT_HEADERS_DIR
set -euo pipefail
src=$1/src
qt=$2
status=0
fail() { echo "$1"; status=1; }

# The names of the widget modules' headers (QWidget, QChartView, QPrinter ...).
widget_headers=$(mktemp)
trap 'rm -f "$widget_headers"' EXIT
for module in QtWidgets QtCharts QtPrintSupport QtSvgWidgets QtOpenGLWidgets; do
  [ -d "$qt/$module" ] || continue
  ls "$qt/$module" | grep -E '^Q[A-Za-z0-9]+$' >> "$widget_headers" || true
  echo "$module" >> "$widget_headers"
done
if [ ! -s "$widget_headers" ]; then
  echo "no Qt Widgets headers in $qt"; exit 1
fi

# quoted includes of each file: "file:line:header"
includes() { grep -rnoE '^\s*#\s*include\s+"[^"]+"' "$@" --include='*.cpp' --include='*.h' \
  | sed -E 's/#\s*include\s+"([^"]+)"/\1/; s/:\s+/:/'; }

check_no_gui() { # layer folder, its own include roots...
  local layer=$1; shift
  while IFS=: read -r file line header; do
    header=${header//[[:space:]]/}
    [ -f "$(dirname "$file")/$header" ] && continue # its own folder
    local own=0
    for root in "$@"; do [ -f "$root/$header" ] && own=1; done
    [ "$own" = 1 ] && continue
    if [ -f "$src/gui/$header" ] || [[ $header == gui/* ]]; then
      fail "$file:$line includes a window header: $header"
    fi
  done < <(includes "$src/$layer")
}

check_no_gui core "$src/core"
check_no_gui cli "$src/core" "$src"
check_no_gui render "$src/core" "$src"
# The core also stays off the drawing to files.
if grep -rnE '^\s*#\s*include\s+"render/' "$src/core" --include='*.cpp' --include='*.h'; then
  fail "the core includes the drawing to files (above)"
fi
# And off every widget module.
while IFS=: read -r file line header; do
  name=${header#*/}
  if grep -qxF "$name" "$widget_headers" || grep -qxF "${header%%/*}" "$widget_headers"; then
    fail "$file:$line includes a widget module's header: <$header>"
  fi
done < <(grep -rnoE '^\s*#\s*include\s+<Q[^>]+>' "$src/core" --include='*.cpp' --include='*.h' \
           | sed -E 's/#\s*include\s+<([^>]+)>/\1/; s/:\s+/:/')
[ "$status" = 0 ] && echo "the layers keep to their places"
exit $status
