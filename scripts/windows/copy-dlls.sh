#!/usr/bin/env bash
# Copies into DEST every DLL that the given Windows executables and DLLs
# import, directly or through each other, from the toolchain prefix (Qt,
# libpq) and the MinGW-w64 runtime. System DLLs of Windows are left out.
#   copy-dlls.sh DEST FILE...
set -euo pipefail
DEST=$1
shift
PREFIX=${TABLOVANE_WIN_PREFIX:-/opt/tablovane-win}
MINGW=x86_64-w64-mingw32
GCC_DIR=$(dirname "$($MINGW-gcc-posix -print-libgcc-file-name)")
SEARCH=("$PREFIX/bin" "$PREFIX/lib" "$GCC_DIR" "/usr/$MINGW/lib" "/usr/$MINGW/bin")

# Windows names DLLs in any case (qsqlpsql.dll imports "LIBPQ.dll").
find_dll() {
  local name=$1 d found
  for d in "${SEARCH[@]}"; do
    found=$(find "$d" -maxdepth 1 -type f -iname "$name" -print -quit 2>/dev/null)
    if [ -n "$found" ]; then echo "$found"; return 0; fi
  done
  return 1
}

queue=("$@")
declare -A seen
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if path=$(find_dll "$dll"); then
      cp -n "$path" "$DEST/"
      queue+=("$path")
    fi
  done < <($MINGW-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
