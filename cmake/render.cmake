# The windowed game's presentation: SDL2 window and input devices, the GL ES 3.0
# renderer and the user-interface drawing (src/render/). Only the `horror`
# executable, the render tests and the render benchmark link it; the headless
# simulator and the main test suite never see SDL or GL.
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
# libstb-dev ships the compiled implementations: no *_IMPLEMENTATION defines.
find_library(STB_LIBRARY stb REQUIRED)

file(GLOB RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/render/*.cpp)
add_library(horror_render STATIC ${RENDER_SOURCES})
# Only the include path of the engine layer: linking the object library here
# would copy its objects (and their component registrations) into this archive.
target_include_directories(horror_render PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(horror_render SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(horror_render PUBLIC SDL2::SDL2 PkgConfig::EPOXY PkgConfig::EGL ${STB_LIBRARY} ${CMAKE_DL_LIBS})

# The executables are made after the module files run: link them at the end.
function(horror_render_finish)
  target_link_libraries(horror PRIVATE horror_render)
  if(TARGET render_bench)
    target_link_libraries(render_bench PRIVATE horror_render)
    target_compile_definitions(render_bench PRIVATE HORROR_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
    # The figure of boxes and its scene, shared with the render tests.
    target_include_directories(render_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endif()
  if(TARGET chapter_render_bench)
    target_link_libraries(chapter_render_bench PRIVATE horror_render)
  endif()

  file(GLOB RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/render/*.cpp)
  add_executable(horror_render_tests ${RENDER_TEST_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/support/scratch_dir.cpp)
  target_include_directories(horror_render_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  horror_link(horror_render_tests)
  target_link_libraries(horror_render_tests PRIVATE horror_render GTest::gtest GTest::gtest_main)
  target_compile_definitions(horror_render_tests PRIVATE
    HORROR_BINARY="$<TARGET_FILE:horror>"
    HORROR_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    # Frames that miss their reference picture are written here.
    HORROR_SHOT_OUTPUT_DIR="${CMAKE_BINARY_DIR}/shots")
  add_dependencies(horror_render_tests horror)
  gtest_discover_tests(horror_render_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen")
endfunction()
cmake_language(DEFER CALL horror_render_finish)
