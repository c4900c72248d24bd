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

# Writes a file at configure time only when its content changes: a file rewritten by every configure
# would make what is built from it (rcc's sources, the programs linking them) out of date each time.
#   vl_write_if_changed(<path> <content>)
function(vl_write_if_changed path content)
    if(EXISTS ${path})
        file(READ ${path} old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE ${path} "${content}")
endfunction()

set(VL_TEST_ENV ${CMAKE_SOURCE_DIR}/cmake/test-env.sh)
set(VL_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)

# Sanitizer flags of our own code. The fuzz build instruments all of it for coverage as well.
set(VL_SANITIZE_FLAGS "")
if(VL_SANITIZE)
    set(VL_SANITIZE_FLAGS -fsanitize=${VL_SANITIZE})
endif()
if(VL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VL_FUZZ needs clang (scripts/fuzz configures it)")
    endif()
    list(APPEND VL_SANITIZE_FLAGS -fsanitize=fuzzer-no-link)
endif()
# clang links its address sanitizer's runtime into programs only, which leaves the shared libraries
# linked with --no-undefined unresolved: every target takes the shared runtime, found through the
# RUNPATH. libFuzzer's programs need libstdc++ ahead of it, so scripts/fuzz preloads the runtime.
set(VL_SANITIZE_LINK_FLAGS ${VL_SANITIZE_FLAGS})
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VL_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE vl_clang_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND VL_SANITIZE_FLAGS -shared-libasan)
    list(APPEND VL_SANITIZE_LINK_FLAGS -shared-libasan -Wl,-rpath,${vl_clang_runtime_dir})
endif()

# Warnings as errors and the sanitizer choice, for code of our own (never for dependencies).
function(vl_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(VL_SANITIZE_FLAGS)
        target_compile_options(${target} PRIVATE ${VL_SANITIZE_FLAGS} -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE ${VL_SANITIZE_LINK_FLAGS})
    endif()
endfunction()

# Every test program flagged THREADS; scripts/test-sanitizers builds it for the thread sanitizer.
add_custom_target(vl_thread_tests)

# A GoogleTest executable run through ctest, each test in its own process with its own HOME,
# XDG folders, TMPDIR and registry file (cmake/test-env.sh). Its tests carry the executable's name as
# a label (ctest -L), besides the LABELS given.
#   vl_add_gtest(NAME name SOURCES a.cpp ... [LIBS lib ...] [EMULATOR cmd ...] [LABELS ...]
#                [NO_MAIN] [THREADS] [TIMEOUT seconds] [NAME_PREFIX text])
# NAME_PREFIX goes in front of every test name (after "32bit." in the 32-bit build), for programs
# built more than once from the same tests. THREADS marks a program that runs threads of its own or
# drives code that does: its tests carry the label "threads" and run under the thread sanitizer
# (scripts/test-sanitizers tsan).
function(vl_add_gtest)
    cmake_parse_arguments(T "NO_MAIN;THREADS" "NAME;TIMEOUT;NAME_PREFIX" "SOURCES;LIBS;EMULATOR;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    list(PREPEND T_LABELS ${T_NAME})
    if(T_THREADS)
        list(APPEND T_LABELS threads)
        add_dependencies(vl_thread_tests ${T_NAME})
    endif()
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
    # The discovery hands its properties through seven list expansions (CMake 3.25's GoogleTest
    # module) before ctest sees them: a list of labels stays one value only with its separators
    # escaped as often; plainly joined, every label after the first is lost.
    list(JOIN T_LABELS "\\\\\\\\\\\\\\;" labels)
    gtest_discover_tests(${T_NAME}
        TEST_PREFIX "${VL_TEST_NAME_PREFIX}${T_NAME_PREFIX}"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}")
endfunction()

find_package(Threads REQUIRED)
include(GoogleTest)

# Pictures drawn at build time and compiled into a target as Qt resources (Q_INIT_RESOURCE(NAME)).
#   vl_embed_resources(TARGET target NAME name GENERATOR program [ARGS ...] [ENV VAR=value ...]
#                      [DEPENDS file ...] (FILES file ... ALIAS_PREFIX prefix | GENERATED_QRC file))
# The generator runs as "program <folder> ARGS..." (ENV set for it) and draws into <folder>, the
# build folder's NAME/. The resource list names each of FILES (names in <folder>) as ALIAS_PREFIX
# followed by the name, or it is the .qrc the generator writes itself (GENERATED_QRC, a name in
# <folder>). rcc compiles it and the source joins the target.
function(vl_embed_resources)
    cmake_parse_arguments(R "" "TARGET;NAME;GENERATOR;ALIAS_PREFIX;GENERATED_QRC" "ARGS;ENV;DEPENDS;FILES" ${ARGN})
    if(NOT R_TARGET OR NOT R_NAME OR NOT R_GENERATOR OR (NOT R_FILES AND NOT R_GENERATED_QRC))
        message(FATAL_ERROR "vl_embed_resources: TARGET, NAME, GENERATOR and FILES or GENERATED_QRC are needed")
    endif()
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${R_NAME})
    set(env "")
    if(R_ENV)
        set(env ${CMAKE_COMMAND} -E env ${R_ENV})
    endif()
    if(R_GENERATED_QRC)
        set(qrc ${folder}/${R_GENERATED_QRC})
        set(drawn ${qrc})
    else()
        set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}.qrc)
        set(drawn "")
        set(entries "")
        foreach(file IN LISTS R_FILES)
            list(APPEND drawn ${folder}/${file})
            string(APPEND entries "  <file alias=\"${R_ALIAS_PREFIX}${file}\">${folder}/${file}</file>\n")
        endforeach()
        vl_write_if_changed(${qrc}
            "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n <qresource prefix=\"/\">\n${entries} </qresource>\n</RCC>\n")
    endif()
    add_custom_command(OUTPUT ${drawn}
        COMMAND ${env} $<TARGET_FILE:${R_GENERATOR}> ${folder} ${R_ARGS}
        DEPENDS ${R_GENERATOR} ${R_DEPENDS}
        VERBATIM)
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${R_NAME}.cpp)
    add_custom_command(OUTPUT ${cpp}
        COMMAND Qt5::rcc --name ${R_NAME} ${qrc} -o ${cpp}
        DEPENDS ${qrc} ${drawn}
        VERBATIM)
    target_sources(${R_TARGET} PRIVATE ${cpp})
endfunction()

# Qt catalogues: lrelease compiles (and merges) .ts files into one .qm at build time.
#   vl_compile_catalogue(<out-var> <qm file name> <ts files...>)
function(vl_compile_catalogue out_var qm_name)
    find_program(VL_LRELEASE NAMES lrelease lrelease-qt5 HINTS /usr/lib/qt5/bin REQUIRED)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/${qm_name})
    add_custom_command(OUTPUT ${qm}
        COMMAND ${VL_LRELEASE} -silent ${ARGN} -qm ${qm}
        DEPENDS ${ARGN}
        VERBATIM)
    set(${out_var} ${qm} PARENT_SCOPE)
endfunction()

# Embeds compiled catalogues as the resources ":translation/<file name>"; WITH_QT_CATALOGUE adds
# Debian's qtbase_zh_CN.qm as ":translation/qt_zh_CN.qm" (Debian's qt_zh_CN.qm only names other
# catalogues). FILES adds other files under the resource paths given before each one. The generated
# source registers the resources when linked.
#   vl_embed_catalogues(<out-var> NAME <resource name> CATALOGUES <qm files...> [WITH_QT_CATALOGUE]
#                       [FILES <resource path> <file> ...])
function(vl_embed_catalogues out_var)
    cmake_parse_arguments(C "WITH_QT_CATALOGUE" "NAME" "CATALOGUES;FILES" ${ARGN})
    set(entries "")
    foreach(qm IN LISTS C_CATALOGUES)
        get_filename_component(file_name ${qm} NAME)
        string(APPEND entries "  <file alias=\"translation/${file_name}\">${qm}</file>\n")
    endforeach()
    set(depends ${C_CATALOGUES})
    list(LENGTH C_FILES file_count)
    math(EXPR odd "${file_count} % 2")
    if(odd)
        message(FATAL_ERROR "vl_embed_catalogues: FILES takes pairs of resource path and file")
    endif()
    while(C_FILES)
        list(POP_FRONT C_FILES alias file)
        string(APPEND entries "  <file alias=\"${alias}\">${file}</file>\n")
        list(APPEND depends ${file})
    endwhile()
    if(C_WITH_QT_CATALOGUE)
        find_file(VL_QTBASE_ZH_QM qtbase_zh_CN.qm PATHS /usr/share/qt5/translations REQUIRED NO_DEFAULT_PATH)
        string(APPEND entries "  <file alias=\"translation/qt_zh_CN.qm\">${VL_QTBASE_ZH_QM}</file>\n")
        list(APPEND depends ${VL_QTBASE_ZH_QM})
    endif()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}.qrc)
    vl_write_if_changed(${qrc}
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n <qresource prefix=\"/\">\n${entries} </qresource>\n</RCC>\n")
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${C_NAME}.cpp)
    add_custom_command(OUTPUT ${cpp}
        COMMAND Qt5::rcc --name ${C_NAME} ${qrc} -o ${cpp}
        DEPENDS ${qrc} ${depends}
        VERBATIM)
    set(${out_var} ${cpp} PARENT_SCOPE)
endfunction()

# Lets only the symbols a linker version script names leave a shared library, and relinks it when
# the script changes.
#   vl_export_map(<target> <version script>)
function(vl_export_map target map_file)
    target_link_options(${target} PRIVATE -Wl,--version-script=${map_file})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
endfunction()

# A test that a shared library exports exactly the given functions: listed by NAMES, or every match
# of the regular expression MATCHING in the header DECLARED_IN (its last word being the name).
#   vl_add_exports_test(NAME <test> TARGET <library> (NAMES <symbol>... | DECLARED_IN <header> MATCHING <regex>))
function(vl_add_exports_test)
    cmake_parse_arguments(E "" "NAME;TARGET;DECLARED_IN;MATCHING" "NAMES;ALSO" ${ARGN})
    set(script ${CMAKE_SOURCE_DIR}/cmake/check-exports.sh)
    if(E_NAMES)
        add_test(NAME ${E_NAME} COMMAND sh ${script} ${CMAKE_NM} $<TARGET_FILE:${E_TARGET}> --names ${E_NAMES})
    elseif(E_DECLARED_IN AND E_MATCHING)
        add_test(NAME ${E_NAME} COMMAND sh ${script} ${CMAKE_NM} $<TARGET_FILE:${E_TARGET}>
                                        --declared ${E_DECLARED_IN} ${E_MATCHING} ${E_ALSO})
    else()
        message(FATAL_ERROR "vl_add_exports_test: give NAMES or DECLARED_IN with MATCHING")
    endif()
endfunction()
