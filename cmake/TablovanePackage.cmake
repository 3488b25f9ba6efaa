# What an installed copy on Linux carries beside the programs and their data
# (manual pages, bash completion, licence and changelog, the manuals in the
# documentation folder), and the Debian package CPack makes of it:
#
#     cpack --config build/CPackConfig.cmake -B OUT    (scripts/package-deb.sh)
#
# The manual pages and the completion are made by the build from the tools'
# own --help, so a new command or option reaches them by itself.
# Not for Windows, nor for the sanitizer and fuzzing builds: their tools are
# not what a package carries, and running them at build time for the manual
# pages would report Qt's one-time allocations as leaks.
if(WIN32 OR CMAKE_CROSSCOMPILING OR TABLOVANE_SANITIZE OR TABLOVANE_FUZZ)
  return()
endif()

set(TABLOVANE_PACKAGE_NAME tablovane)
# The Debian revision of this version's package.
set(TABLOVANE_DEBIAN_REVISION 1)
set(TABLOVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${TABLOVANE_DEBIAN_REVISION})
set(TABLOVANE_MAINTAINER "Kolvex <tablovane@kolvex.com>")
set(TABLOVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${TABLOVANE_PACKAGE_NAME})
set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PACKAGE_OUT ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${PACKAGE_OUT})

find_program(HELP2MAN help2man)
find_program(GZIP gzip)
# The system's Python (Debian's python3) before any other on PATH.
find_program(TABLOVANE_PYTHON NAMES python3 HINTS /usr/bin)

# --- Manual pages, from --help and --version (help2man) ---
if(HELP2MAN AND GZIP)
  set(MAN_PAGES)
  # tablovane_man_page(<target> <installed name> <one-line description> [help2man options])
  # help2man reads the program's name from the file it runs: a link (or for
  # the simulator a script) with the installed name stands in for the target.
  function(tablovane_man_page target name description)
    set(page ${PACKAGE_OUT}/${name}.1)
    set(runner ${PACKAGE_OUT}/runners/${name})
    if(target STREQUAL "caliper-sim")
      # Its help is laid out for a terminal; the script gives each option a
      # paragraph, which help2man turns into the option list.
      file(GENERATE OUTPUT ${runner}
           CONTENT "#!/bin/sh\nexec '${PACKAGING_DIR}/man/simulator-help.sh' '$<TARGET_FILE:${target}>' \"$@\"\n"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      set(link_runner)
    else()
      set(link_runner COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${runner})
    endif()
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGE_OUT}/runners
      ${link_runner}
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --section=1 --name=${description}
              --include=${PACKAGING_DIR}/man/common.h2m ${ARGN}
              --output=${page} ${runner}
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${target} ${PACKAGING_DIR}/man/common.h2m ${PACKAGING_DIR}/man/simulator-help.sh
      COMMENT "Generating the manual page ${name}.1"
      VERBATIM)
    set(MAN_PAGES ${MAN_PAGES} ${page}.gz PARENT_SCOPE)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endfunction()
  tablovane_man_page(tablovane tablovane "companion of the Kolvex electronic forest caliper")
  tablovane_man_page(tablovane-cli tablovane-cli "the functions of Kolvex Tablovane without windows"
                     --include=${PACKAGING_DIR}/man/tablovane-cli.h2m)
  tablovane_man_page(caliper-sim tablovane-caliper-sim "plays the Kolvex caliper on a pseudo-terminal"
                     --version-string=${PROJECT_VERSION} --include=${PACKAGING_DIR}/man/tablovane-caliper-sim.h2m)
  add_custom_target(man-pages ALL DEPENDS ${MAN_PAGES})
else()
  message(STATUS "help2man or gzip not found: no manual pages (the Debian package needs them)")
endif()

# --- Bash completion of tablovane-cli, from its help ---
if(TABLOVANE_PYTHON)
  set(COMPLETION ${PACKAGE_OUT}/tablovane-cli.bash-completion)
  add_custom_command(
    OUTPUT ${COMPLETION}
    COMMAND ${TABLOVANE_PYTHON} ${PACKAGING_DIR}/make-completion.py $<TARGET_FILE:tablovane-cli> ${COMPLETION}
    DEPENDS tablovane-cli ${PACKAGING_DIR}/make-completion.py
    COMMENT "Generating the bash completion of tablovane-cli"
    VERBATIM)
  add_custom_target(bash-completion ALL DEPENDS ${COMPLETION})
  install(FILES ${COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME tablovane-cli)
else()
  message(STATUS "python3 not found: no bash completion for tablovane-cli")
endif()

# --- Licence and changelog in the documentation folder ---
configure_file(${PACKAGING_DIR}/debian/changelog.in ${PACKAGE_OUT}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${PACKAGE_OUT}/changelog.Debian.gz
  COMMAND ${GZIP} -9nkf ${PACKAGE_OUT}/changelog.Debian
  DEPENDS ${PACKAGE_OUT}/changelog.Debian
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${PACKAGE_OUT}/changelog.Debian.gz)
install(FILES ${PACKAGING_DIR}/debian/copyright ${PACKAGE_OUT}/changelog.Debian.gz
        DESTINATION ${TABLOVANE_DOC_DIR})
# The lintian remarks the package answers (each with the reason).
install(FILES ${PACKAGING_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${TABLOVANE_PACKAGE_NAME})

# The manuals stay where the Help menu opens them (the data folder, which a
# system that leaves out /usr/share/doc still has); the documentation folder
# links to each. Made after the manuals' own install rules have run.
install(CODE "
  set(data \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tablovane\")
  set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TABLOVANE_DOC_DIR}\")
  file(GLOB manuals RELATIVE \"\${data}\" \"\${data}/*.pdf\")
  file(MAKE_DIRECTORY \"\${doc}\")
  foreach(manual IN LISTS manuals)
    message(STATUS \"Installing: \${doc}/\${manual} -> ../../tablovane/\${manual}\")
    file(CREATE_LINK \"../../tablovane/\${manual}\" \"\${doc}/\${manual}\" SYMBOLIC)
  endforeach()
")

# Everything the package installs that the build makes: a packaging build
# (scripts/package-deb.sh) builds this alone, not the tests, benchmarks or
# picture tools.
add_custom_target(package-contents)
add_dependencies(package-contents tablovane tablovane-cli caliper-sim manuals debian-changelog)
foreach(target man-pages bash-completion)
  if(TARGET ${target})
    add_dependencies(package-contents ${target})
  endif()
endforeach()

# --- The Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TABLOVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Kolvex)
set(CPACK_PACKAGE_CONTACT ${TABLOVANE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion of the Kolvex electronic forest caliper")
set(CPACK_PACKAGE_DESCRIPTION "Kolvex Tablovane is the desktop companion of the Kolvex electronic
forest caliper. With it a forester designs the measurement program the
caliper runs, loads it into the caliper over a serial line, receives the
measured trees back and stores them as a text report, a tab-separated
file, a spreadsheet workbook and the raw transfer. It keeps every
received transfer in an archive (SQLite, or a PostgreSQL database shared
by a team) and computes volume tables, stock reports, maps and diameter
charts of the stand.

The package holds the desktop program, the command-line tool
tablovane-cli, the caliper simulator tablovane-caliper-sim (for training
and for trying the program without a caliper), the manuals and sample
transfers.")
# The whole tree is installed to a staging folder with DESTDIR, as a
# distribution's build does; install steps meant for a real installation
# (updating the desktop's file type cache) see DESTDIR and leave it to the
# package's triggers.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TABLOVANE_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TABLOVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No homepage: the project has no public address to name yet.
# The libraries the executables link are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these plugins at run time, where dpkg-shlibdeps cannot see them:
# the platform plugins of the desktop (qt6-qpa-plugins: xcb, offscreen for
# the tool's charts) and the SQL drivers of the archive (SQLite for the local
# archive, PostgreSQL for a team's).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql")
# Opening the received workbooks and the manuals in the desktop's programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
