# Tests of the main window's image operations on a loaded page, offscreen.
find_package(Qt5 REQUIRED COMPONENTS Test)
vl_add_gtest(NAME scanapp_main_imageops_tests NO_MAIN
    SOURCES ${VL_QT_TEST_MAIN}
            ${CMAKE_CURRENT_LIST_DIR}/image_ops_test.cpp
    LIBS vl_scanapp_window Qt5::Test NAME_PREFIX main.)
