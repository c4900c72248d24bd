# GoogleTest for the 32-bit build, compiled from the sources Debian ships (googletest package) since
# the installed libraries are x86-64 only. Provides the same GTest:: targets as find_package(GTest).
set(VL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
