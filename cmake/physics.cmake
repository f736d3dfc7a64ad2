# Physics (Bullet, float build) and navigation (Recast/Detour/DetourCrowd).
# Debian's own Bullet config file is broken: go through pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship no config file: find the headers and the libraries.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)

target_include_directories(horror_platform SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
target_link_libraries(horror_platform PUBLIC PkgConfig::BULLET
  ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

# The navigation cache is keyed by the library that baked it too: the
# libraries' contents, hashed when the build is configured (and again
# whenever they change).
set(RECAST_BUILD_ID "")
foreach(lib ${RECAST_LIBRARY} ${DETOUR_LIBRARY} ${DETOUR_CROWD_LIBRARY})
  file(SHA256 "${lib}" lib_sum)
  string(SUBSTRING "${lib_sum}" 0 16 lib_sum)
  string(APPEND RECAST_BUILD_ID "${lib_sum}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lib}")
endforeach()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/navigation.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS HORROR_RECAST_BUILD_ID="${RECAST_BUILD_ID}")
