# Audio: files decoded by libsndfile, output through OpenAL Soft (opened only
# by the windowed game; headless runs never touch a device).
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(OpenAL REQUIRED)
target_include_directories(horror_platform PUBLIC ${OPENAL_INCLUDE_DIR})
target_link_libraries(horror_platform PUBLIC PkgConfig::SNDFILE ${OPENAL_LIBRARY})
