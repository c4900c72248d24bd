# The 32-bit part of the suite: a second configure of this same tree with the i386 toolchain, built
# and tested as part of the top-level build. It makes the second program folder bin32/ (manager,
# simulated scanner, the 32-bit data sources) and its tests join the top-level ctest run with names
# that start with "32bit.".
include(ExternalProject)

set(VL_32BIT_BINARY_DIR ${CMAKE_BINARY_DIR}/build32)
set(VL_32BIT_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin32)

# The nested build is one step of the outer one and often the last to finish, so by default it
# takes every core (on a 2-core machine half of them would leave it running alone on one), or the
# limit CMAKE_BUILD_PARALLEL_LEVEL sets for the whole build; -DVL_32BIT_BUILD_JOBS=N limits it on a
# shared machine.
cmake_host_system_information(RESULT vl_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL} AND "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
    set(vl_cores $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
set(VL_32BIT_BUILD_JOBS ${vl_cores} CACHE STRING "Parallel jobs of the nested 32-bit build")

# The 32-bit tests run under qemu-user, which cannot map the shadow memory of the address and thread
# sanitizers (their programs hang at start); the nested build takes the other sanitizers asked for.
set(vl_sanitize_32bit "")
string(REPLACE "," ";" vl_sanitizers "${VL_SANITIZE}")
foreach(sanitizer IN LISTS vl_sanitizers)
    if(NOT sanitizer MATCHES "^(address|thread|leak)$")
        list(APPEND vl_sanitize_32bit ${sanitizer})
    endif()
endforeach()
string(REPLACE ";" "," vl_sanitize_32bit "${vl_sanitize_32bit}")

ExternalProject_Add(vl_build32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${VL_32BIT_BINARY_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-i386.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DVL_32BIT_SUBBUILD=ON
        -DVL_SUBBUILD_PROGRAM_DIR=${VL_32BIT_PROGRAM_DIR}
        -DVL_BUILD_TESTS=${VL_BUILD_TESTS}
        -DVL_BUILD_BENCHMARKS=OFF
        -DVL_SANITIZE=${vl_sanitize_32bit}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VL_32BIT_BINARY_DIR} -j ${VL_32BIT_BUILD_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")

# ctest in the top-level build folder also runs the tests of the 32-bit build.
if(VL_BUILD_TESTS)
    set(vl_32bit_tests_file ${CMAKE_BINARY_DIR}/vl_32bit_tests.cmake)
    vl_write_if_changed(${vl_32bit_tests_file} "subdirs(\"${VL_32BIT_BINARY_DIR}\")\n")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${vl_32bit_tests_file})
endif()
