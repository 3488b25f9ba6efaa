#!/usr/bin/env bash
# The layers keep to their places, and every include names its layer
# ("core/common/failure.h", "gui/editor/mainwindow.h", "render/...", "cli/...",
# "app/..."): the core includes nothing of widgets (Qt Widgets, Charts,
# Print Support) and nothing of the windows or of the drawing to files; the
# command-line tool and the drawing to files include nothing of the windows.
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

# Every quoted include of the sources names a file by its path from src/
# (moc's outputs and the headers generated at build time aside).
generated='^(core/i18n/stringids\.h|core/app/version\.h|moc_.*\.cpp|.*\.moc)$'
while IFS=: read -r file line header; do
  header=${header//[[:space:]]/}
  [[ $header =~ $generated ]] && continue
  [ -f "$src/$header" ] || fail "$file:$line includes \"$header\", which does not name its layer"
done < <(includes "$src")

allow_only() { # layer folder, the layers it may include...
  local layer=$1; shift
  local pattern
  pattern="^($(IFS='|'; echo "$*"))/"
  while IFS=: read -r file line header; do
    header=${header//[[:space:]]/}
    [[ $header =~ $generated && ! $header == core/* ]] && continue
    [[ $header =~ $pattern ]] || fail "$file:$line: the $layer layer includes $header"
  done < <(includes "$src/$layer")
}

allow_only core core
allow_only render core render
allow_only cli core render cli
# The core stays off every widget module.
while IFS=: read -r file line header; do
  name=${header#*/}
  if grep -qxF "$name" "$widget_headers" || grep -qxF "${header%%/*}" "$widget_headers"; then
    fail "$file:$line includes a widget module's header: <$header>"
  fi
done < <(grep -rnoE '^\s*#\s*include\s+<Q[^>]+>' "$src/core" --include='*.cpp' --include='*.h' \
           | sed -E 's/#\s*include\s+<([^>]+)>/\1/; s/:\s+/:/')
[ "$status" = 0 ] && echo "the layers keep to their places"
exit $status
