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
