# Tests of the main window: the enabling rules as a table, the status bar and the window itself offscreen.
find_package(Qt5 REQUIRED COMPONENTS Test)
vl_add_gtest(NAME main_ui_state_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_state_test.cpp
    LIBS vl_scanapp_window NAME_PREFIX main.)
vl_add_gtest(NAME main_window_tests NO_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/qt_test_main.cpp
            ${CMAKE_CURRENT_LIST_DIR}/status_bar_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations Qt5::Test NAME_PREFIX main.)
vl_add_gtest(NAME main_scan_chain_tests NO_MAIN TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/qt_test_main.cpp ${CMAKE_CURRENT_LIST_DIR}/scan_chain_test.cpp
    LIBS vl_scanapp_window vl_scanapp_translations vl_registry vlsane NAME_PREFIX main.)
