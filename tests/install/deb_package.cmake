# Builds the Debian package with cpack under the build tree, unpacks it there (installing it would
# change the machine), checks it carries the game, its content, the desktop entry, the AppStream
# entry, the manual page and the copyright, and runs the unpacked game's simulator, which must
# find the unpacked content. Where lintian is installed, it must report no error; its warnings
# are printed.
set(out ${BUILD}/package-test)
file(REMOVE_RECURSE ${out})
file(MAKE_DIRECTORY ${out})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${out}
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE err)
file(GLOB debs ${out}/horror_*.deb)
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}): ${log} ${err}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND dpkg-deb --field ${deb} Package Section Depends RESULT_VARIABLE rc OUTPUT_VARIABLE fields)
if(NOT rc EQUAL 0 OR NOT fields MATCHES "Package: horror" OR NOT fields MATCHES "Section: games"
   OR NOT fields MATCHES "libsdl2")
  message(FATAL_ERROR "the package's control fields: ${fields}")
endif()
set(root ${out}/root)
execute_process(COMMAND dpkg-deb -x ${deb} ${root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot unpack ${deb}")
endif()
foreach(f usr/games/horror usr/share/horror/build.json usr/share/horror/CREDITS.md
          usr/share/applications/horror.desktop usr/share/icons/hicolor/scalable/apps/horror.svg
          usr/share/metainfo/net.theward.theward.metainfo.xml usr/share/man/man6/horror.6.gz
          usr/share/doc/horror/copyright usr/share/doc/horror/changelog.gz)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not in the package: ${f}")
  endif()
endforeach()

set(trace ${out}/trace.jsonl)
execute_process(COMMAND ${root}/usr/games/horror sim 0 --seconds 2 --trace ${trace} --data-dir ${out}/data
                WORKING_DIRECTORY ${out}
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
file(READ ${trace} lines)
if(NOT rc EQUAL 0 OR NOT lines MATCHES "\"name\":\"MainMenu\"")
  message(FATAL_ERROR "the packaged game does not play to its menu (${rc}): ${o} ${e}")
endif()

# A sanitizer build's package is for its test alone: lintian judges the one a release is made from.
find_program(LINTIAN lintian)
if(LINTIAN AND NOT SANITIZED)
  execute_process(COMMAND ${LINTIAN} --no-tag-display-limit ${deb} OUTPUT_VARIABLE report ERROR_VARIABLE noise)
  if(report MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian reports errors:\n${report}")
  endif()
  if(NOT report STREQUAL "")
    message(STATUS "lintian's warnings:\n${report}")
  endif()
endif()
file(REMOVE_RECURSE ${out})
