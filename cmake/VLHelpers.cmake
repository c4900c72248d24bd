# Shared build settings of the suite's own targets.

# The 32-bit build runs its test programs under the toolchain's emulator and names its tests
# "32bit.<suite>.<case>" so that they stand apart from the 64-bit ones in one ctest run.
if(CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VL_TEST_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(VL_TEST_NAME_PREFIX "32bit.")
else()
    set(VL_TEST_EMULATOR "")
    set(VL_TEST_NAME_PREFIX "")
endif()

set(VL_TEST_ENV ${CMAKE_SOURCE_DIR}/cmake/test-env.sh)
set(VL_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)

# Warnings as errors and the sanitizer choice, for code of our own (never for dependencies).
function(vl_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(VL_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${VL_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${VL_SANITIZE})
    endif()
endfunction()

# A GoogleTest executable run through ctest, each test in its own process with its own HOME,
# XDG folders, TMPDIR and registry file (cmake/test-env.sh).
#   vl_add_gtest(NAME name SOURCES a.cpp ... [LIBS lib ...] [EMULATOR cmd ...] [LABELS ...]
#                [NO_MAIN] [TIMEOUT seconds] [NAME_PREFIX text])
# NAME_PREFIX goes in front of every test name (after "32bit." in the 32-bit build), for programs
# built more than once from the same tests.
function(vl_add_gtest)
    cmake_parse_arguments(T "NO_MAIN" "NAME;TIMEOUT;NAME_PREFIX" "SOURCES;LIBS;EMULATOR;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    vl_target_defaults(${T_NAME})
    set(main GTest::gtest_main)
    if(T_NO_MAIN)
        set(main "")
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ${main} Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE VL_PROGRAM_DIR="${VL_PROGRAM_DIR}"
                                                 VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_target_properties(${T_NAME} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${VL_TEST_OUTPUT_DIR}
        BUILD_RPATH "${VL_PROGRAM_DIR}"
        CROSSCOMPILING_EMULATOR "${VL_TEST_ENV};${VL_TEST_EMULATOR};${T_EMULATOR};--")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    gtest_discover_tests(${T_NAME}
        TEST_PREFIX "${VL_TEST_NAME_PREFIX}${T_NAME_PREFIX}"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()

find_package(Threads REQUIRED)
include(GoogleTest)
