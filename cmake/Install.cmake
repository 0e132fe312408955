# Install layout (any prefix): the programs in bin/, their shipped files in share/zanto/ (found
# there as ../share/zanto from the program folder), the desktop entry, icon, manual pages and
# bash completion where a Linux desktop and shell look for them.
include(GNUInstallDirs)

set(ZANTO_PROGRAMS zanto-board-sim)
if(TARGET zanto-cli)
  list(APPEND ZANTO_PROGRAMS zanto-cli)
endif()
if(TARGET zanto)
  list(APPEND ZANTO_PROGRAMS zanto)
endif()
install(TARGETS ${ZANTO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ZANTO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zanto)
install(FILES ${CMAKE_SOURCE_DIR}/data/zanto.ini DESTINATION ${ZANTO_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/help/ DESTINATION ${ZANTO_DATA_DIR})

if(TARGET zanto)
  install(FILES ${CMAKE_SOURCE_DIR}/data/zanto.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/zanto.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The seated user's access to CH341A USB adapters; udev reads lib/udev/rules.d under /usr.
install(FILES ${CMAKE_SOURCE_DIR}/data/udev/70-zanto-ch341a.rules DESTINATION lib/udev/rules.d)
if(TARGET zanto-cli)
  install(FILES ${CMAKE_SOURCE_DIR}/data/bash-completion/zanto-cli
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# Manual pages are installed compressed (gzip -9n: the same bytes on every build), as man and
# Debian expect them.
find_program(ZANTO_GZIP gzip REQUIRED)
set(man_pages)
function(zanto_install_man page)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${ZANTO_GZIP} -9 -n -k -f ${page}
    DEPENDS ${page} ${ARGN}
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(man_pages ${man_pages} ${page}.gz PARENT_SCOPE)
endfunction()

if(TARGET zanto)
  # The page is written by hand; its version comes from the project's.
  configure_file(${CMAKE_SOURCE_DIR}/data/man/zanto.1 ${CMAKE_BINARY_DIR}/man/zanto.1 @ONLY)
  zanto_install_man(${CMAKE_BINARY_DIR}/man/zanto.1)
endif()

# The command line programs' manual pages come from their own --help, so they never disagree
# with it. help2man is a packaging tool: without it these two pages are left out.
find_program(ZANTO_HELP2MAN help2man)
if(ZANTO_HELP2MAN)
  foreach(prog zanto-cli zanto-board-sim)
    if(NOT TARGET ${prog})
      continue()
    endif()
    if(prog STREQUAL "zanto-cli")
      set(what "read and write serial EEPROMs through the programmer board")
    else()
      set(what "simulated serial EEPROM programmer board on a pseudo terminal")
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${prog}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      # A sanitizer build's leak report at exit would fail help2man, and is no help text.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
        ${ZANTO_HELP2MAN} --no-info --no-discard-stderr
        --version-string=${PROJECT_VERSION} --section=1 --name=${what}
        --output=${page} $<TARGET_FILE:${prog}>
      DEPENDS ${prog}
      COMMENT "Manual page of ${prog}"
      VERBATIM)
    zanto_install_man(${page})
  endforeach()
else()
  message(STATUS "help2man not found: the manual pages of zanto-cli and zanto-board-sim are not built")
endif()
add_custom_target(man ALL DEPENDS ${man_pages})

# The copyright notice and the changelog, where Debian keeps a package's (the changelog
# compressed like the manual pages). Its newest entry must be this version's.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zanto \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog: the newest entry is not version ${PROJECT_VERSION}: "
    "${changelog_head}")
endif()
set(ZANTO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zanto)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${ZANTO_GZIP} -9 -n -k -f ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${ZANTO_DOC_DIR})

# scripts/package: a Debian package of the install above, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zanto)
set(CPACK_PACKAGE_VENDOR "zanto")
set(CPACK_PACKAGE_CONTACT "zanto developers <zanto@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial EEPROM programmer for 24Cxx and 93Cxx chips")
# Lines of the long description stay within 80 columns (lintian counts them).
set(CPACK_PACKAGE_DESCRIPTION
  "zanto reads, edits and writes serial EEPROM chips (24Cxx on I2C, 93Cxx on\n"
  "Microwire) through a programmer board on an RS-232 line. It includes the\n"
  "desktop program zanto, the command line program zanto-cli and a simulated\n"
  "board, zanto-board-sim.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are Japanese: a font that has them, where the system has none yet, and
# the toolkit's own Japanese texts for its dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zanto.example.org/")
include(CPack)
