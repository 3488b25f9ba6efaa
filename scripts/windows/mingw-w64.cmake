# CMake toolchain file for cross-building to 64-bit Windows with Debian's
# MinGW-w64 compilers (POSIX thread model, needed by std::thread and Qt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TABLOVANE_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TABLOVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABLOVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TABLOVANE_MINGW}-windres)
set(CMAKE_AR ${TABLOVANE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TABLOVANE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain prefix (Qt and the static libraries built by toolchain.sh)
# comes from TABLOVANE_WIN_PREFIX.
if(DEFINED ENV{TABLOVANE_WIN_PREFIX})
  set(TABLOVANE_WIN_PREFIX $ENV{TABLOVANE_WIN_PREFIX})
elseif(NOT TABLOVANE_WIN_PREFIX)
  set(TABLOVANE_WIN_PREFIX /opt/tablovane-win)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TABLOVANE_MINGW} ${TABLOVANE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the cross build run under Wine, through a script that shows each
# test's log (see wine-test-run.sh).
find_program(TABLOVANE_WINE wine64 PATHS /usr/lib/wine /usr/bin NO_CMAKE_FIND_ROOT_PATH)
if(TABLOVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine-test-run.sh)
endif()
