# Installs the game into ${PREFIX} (under the build tree), checks the files land in
# the usual places, moves the prefix elsewhere under the build tree, and runs the
# simulator from there: it must find its content from its own location (the marked
# installed copy, not the source tree it was built from).
file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-moved)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f games/horror share/horror/build.json share/horror/scenes/main_menu.json
          share/applications/horror.desktop share/icons/hicolor/scalable/apps/horror.svg
          share/metainfo/net.theward.theward.metainfo.xml share/man/man6/horror.6.gz
          share/doc/horror/copyright share/doc/horror/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/horror.desktop desktop)
if(NOT desktop MATCHES "Exec=horror" OR NOT desktop MATCHES "Icon=horror")
  message(FATAL_ERROR "the desktop entry does not start the game with its icon")
endif()

# The AppStream entry as a software centre reads it, and the manual page as man shows it, where
# their tools are installed (scripts/install-deps installs them).
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
                          ${PREFIX}/share/metainfo/net.theward.theward.metainfo.xml
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Validation was successful")
    message(FATAL_ERROR "appstreamcli rejects the metainfo: ${out} ${err}")
  endif()
endif()
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${MAN} --warnings -l ${PREFIX}/share/man/man6/horror.6.gz
                  RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man cannot show the manual page cleanly (${rc}): ${warnings}")
  endif()
  foreach(part "horror sim" "horror check" "horror fmt" "horror doc" "--screenshot" "EXIT STATUS")
    string(FIND "${page}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the manual page says nothing of ${part}")
    endif()
  endforeach()
endif()

# Mark the installed copy, so the run shows which content it played.
file(READ ${PREFIX}/share/horror/build.json build)
string(REPLACE "\"name\": \"Boot\"" "\"name\": \"InstalledBoot\"" build "${build}")
file(WRITE ${PREFIX}/share/horror/build.json "${build}")

file(RENAME ${PREFIX} ${PREFIX}-moved)
set(trace ${PREFIX}-moved/trace.jsonl)
execute_process(COMMAND ${PREFIX}-moved/games/horror sim 0 --seconds 2 --trace ${trace}
                        --data-dir ${PREFIX}-moved/data
                WORKING_DIRECTORY ${PREFIX}-moved
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}): ${out} ${err}")
endif()
file(READ ${trace} lines)
if(NOT lines MATCHES "\"name\":\"InstalledBoot\"" OR NOT lines MATCHES "\"name\":\"MainMenu\"")
  message(FATAL_ERROR "the installed game did not play its own content to the main menu: ${lines}")
endif()
file(REMOVE_RECURSE ${PREFIX}-moved)
