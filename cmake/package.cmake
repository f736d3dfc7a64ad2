# The package: the AppStream entry and the manual page beside the desktop entry (cmake --install),
# and `cpack -G DEB`, a Debian package of the installed tree with its copyright and changelog.
set(HORROR_VERSION 0.1.0)
set(HORROR_APPSTREAM_ID net.theward.theward)

install(FILES ${CMAKE_SOURCE_DIR}/app/share/horror.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${HORROR_APPSTREAM_ID}.metainfo.xml)

# Debian keeps manual pages and changelogs compressed (gzip -n: the same bytes on every build).
find_program(HORROR_GZIP gzip REQUIRED)
set(HORROR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
add_custom_command(OUTPUT ${HORROR_PACKAGE_DIR}/horror.6.gz ${HORROR_PACKAGE_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HORROR_PACKAGE_DIR}
  COMMAND ${HORROR_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/app/share/horror.6 > ${HORROR_PACKAGE_DIR}/horror.6.gz
  COMMAND ${HORROR_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/app/share/changelog > ${HORROR_PACKAGE_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/app/share/horror.6 ${CMAKE_SOURCE_DIR}/app/share/changelog
  VERBATIM)
add_custom_target(horror_package_files ALL DEPENDS ${HORROR_PACKAGE_DIR}/horror.6.gz ${HORROR_PACKAGE_DIR}/changelog.gz)
install(FILES ${HORROR_PACKAGE_DIR}/horror.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${HORROR_PACKAGE_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/app/share/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/horror)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME horror)
set(CPACK_PACKAGE_VERSION ${HORROR_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ward's developers")
set(CPACK_PACKAGE_CONTACT "The Ward's developers <maintainers@theward.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person horror escape game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://theward.net/")
# The GL driver is loaded at run time (libepoxy), so no library names it: Mesa's drivers are wanted.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Wake up in a closed place (an old hospital, cursed woods, the house where a
paranormal crew vanished, a prison) and find the way out while something
hunts you: read the notes, carry one thing at a time, open doors and locks,
solve small puzzles and hide when you hear it coming. Four chapters, three
difficulties and a ghost mode; touch screen, keyboard and mouse or gamepad;
in English, Portuguese and Spanish.")
include(CPack)
