# Tests of the main window: the enabling rules, the page cursor and the scan state as tables, the status
# bar and the window itself offscreen.
find_package(Qt5 REQUIRED COMPONENTS Test)
vl_add_gtest(NAME main_ui_state_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_state_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/page_cursor_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/scan_state_test.cpp
    LIBS vl_scanapp_window NAME_PREFIX main.)
vl_add_gtest(NAME main_window_tests NO_MAIN
    SOURCES ${VL_QT_TEST_MAIN}
            ${CMAKE_CURRENT_LIST_DIR}/status_bar_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations Qt5::Test NAME_PREFIX main.)
# Every window and dialog of the program fits a 1280 x 800 screen in both languages.
vl_add_gtest(NAME main_window_fit_tests NO_MAIN
    SOURCES ${VL_QT_TEST_MAIN} ${CMAKE_CURRENT_LIST_DIR}/window_fit_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations vl_twainui_dialog Qt5::Test NAME_PREFIX main.)
target_include_directories(main_window_fit_tests PRIVATE ${CMAKE_SOURCE_DIR}/scanapp/shared/tests)
# Save as and export from the window, answered through the dialogs' embedded file dialogs (the dialog
# tests' helpers for answering them and for writing and reading page files).
set(MAIN_DIALOG_TESTS_DIR ${CMAKE_SOURCE_DIR}/scanapp/dialogs/tests)
vl_add_gtest(NAME main_window_output_tests NO_MAIN
    SOURCES ${VL_QT_TEST_MAIN}
            ${MAIN_DIALOG_TESTS_DIR}/DialogTestSupport.cpp
            ${MAIN_DIALOG_TESTS_DIR}/ExportTestSupport.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_output_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations Qt5::Test NAME_PREFIX main.)
target_include_directories(main_window_output_tests PRIVATE ${MAIN_DIALOG_TESTS_DIR}
    ${CMAKE_SOURCE_DIR}/scanapp/shared/tests ${CMAKE_SOURCE_DIR}/maker/imgfmt/tests)
vl_add_gtest(NAME main_scan_chain_tests NO_MAIN TIMEOUT 600
    SOURCES ${VL_QT_TEST_MAIN} ${CMAKE_CURRENT_LIST_DIR}/scan_chain_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations vl_registry vlsane NAME_PREFIX main.)
# The crash test runs a small program of the application that crashes on purpose.
add_executable(main_crash_child ${CMAKE_CURRENT_LIST_DIR}/crash_child.cpp)
vl_target_defaults(main_crash_child)
target_link_libraries(main_crash_child PRIVATE vl_scanapp_window)
set_target_properties(main_crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VL_TEST_OUTPUT_DIR}
                                                  BUILD_RPATH "${VL_PROGRAM_DIR}")
vl_add_gtest(NAME main_crash_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/crash_test.cpp
    LIBS vl_fake_version_server VLBase Qt5::Core NAME_PREFIX main.)
add_dependencies(main_crash_tests main_crash_child)
target_compile_definitions(main_crash_tests PRIVATE VL_CRASH_CHILD="$<TARGET_FILE:main_crash_child>")

# Not a test: pictures of the save-as and export dialogs as the window opens them
# (main_window_output_shots <folder> english|chinese).
add_executable(main_window_output_shots ${CMAKE_CURRENT_LIST_DIR}/window_output_shots.cpp)
vl_target_defaults(main_window_output_shots)
target_link_libraries(main_window_output_shots PRIVATE vl_scanapp_window vl_scanapp_core vl_scanapp_translations)
set_target_properties(main_window_output_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VL_TEST_OUTPUT_DIR}
                                                          BUILD_RPATH "${VL_PROGRAM_DIR}")

# Not a test: pictures of the windows that must fit a small screen, taken under a window manager
# (main_window_fit_shots <folder> english|chinese, run by scripts/screenshots-scanapp).
add_executable(main_window_fit_shots ${CMAKE_CURRENT_LIST_DIR}/window_fit_shots.cpp)
vl_target_defaults(main_window_fit_shots)
target_include_directories(main_window_fit_shots PRIVATE ${CMAKE_SOURCE_DIR}/fwtool/tests)
target_link_libraries(main_window_fit_shots PRIVATE vl_scanapp_window vl_scanapp_core vl_scanapp_translations)
set_target_properties(main_window_fit_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VL_TEST_OUTPUT_DIR}
                      BUILD_RPATH "${VL_PROGRAM_DIR}")
