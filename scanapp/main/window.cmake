# vl_scanapp_window: the main window of the scanning application (form, actions, status bar, page list
# commands, scan and device commands, help and about) and the program VorlaScan2.
#   Qt Widgets        - the window and its forms (uic)
#   vl_scanapp_core   - device layer, version binding, page writer, recognition hand-over, saving rules
#   vl_scanapp_dialogs - batch-scan, insertion and save dialogs
#   vl_scanapp_views  - the page list, the viewer, the side bar, full screen, move and jump dialogs
#   VLImgFmt          - reading pages for the viewer, saving the shown page
#   lang              - the code page of the chosen language
#   draw_pictures     - a small Qt program of ours that draws the window's icons at build time (the
#                       waiting animation is the maintenance tool's, listed from its folder)
#   write_manual      - a small libharu program of ours that writes the help manual beside the program
find_package(Qt5 REQUIRED COMPONENTS Widgets)

add_executable(draw_pictures ${CMAKE_CURRENT_SOURCE_DIR}/pictures/draw_pictures.cpp)
vl_target_defaults(draw_pictures)
target_link_libraries(draw_pictures PRIVATE Qt5::Gui)
set_target_properties(draw_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(MAIN_PICTURES_DIR ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(MAIN_PICTURES_QRC ${MAIN_PICTURES_DIR}/main_pictures.qrc)
add_custom_command(OUTPUT ${MAIN_PICTURES_QRC}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:draw_pictures> ${MAIN_PICTURES_DIR}
            ${CMAKE_SOURCE_DIR}/fwtool/resources/waiting.gif
    DEPENDS draw_pictures ${CMAKE_SOURCE_DIR}/fwtool/resources/waiting.gif
    VERBATIM)
set(MAIN_PICTURES_CPP ${CMAKE_CURRENT_BINARY_DIR}/qrc_main_pictures.cpp)
add_custom_command(OUTPUT ${MAIN_PICTURES_CPP}
    COMMAND Qt5::rcc --name main_pictures ${MAIN_PICTURES_QRC} -o ${MAIN_PICTURES_CPP}
    DEPENDS ${MAIN_PICTURES_QRC}
    VERBATIM)

# The help manual beside the program, written at build time.
find_library(HPDF_LIBRARY NAMES hpdf REQUIRED)
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
add_executable(write_manual ${CMAKE_CURRENT_SOURCE_DIR}/manual/write_manual.cpp)
vl_target_defaults(write_manual)
target_include_directories(write_manual PRIVATE ${HPDF_INCLUDE_DIR})
target_link_libraries(write_manual PRIVATE ${HPDF_LIBRARY})
set_target_properties(write_manual PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(MAIN_MANUAL ${VL_PROGRAM_DIR}/VorlaScan_App_Help_manual.pdf)
add_custom_command(OUTPUT ${MAIN_MANUAL}
    COMMAND write_manual ${MAIN_MANUAL}
    DEPENDS write_manual
    VERBATIM)
add_custom_target(vorlascan_manual ALL DEPENDS ${MAIN_MANUAL})

add_library(vl_scanapp_window STATIC
    Dialog_WaitingOcr.cpp
    Dialog_WaitingOcr.h
    Dialog_WaitingOcr.ui
    MainWindow.cpp
    MainWindow.h
    MainWindow.ui
    MainWindow_device.cpp
    MainWindow_imageOps.cpp
    MainWindow_pages.cpp
    MainWindow_save.cpp
    MainWindow_scan.cpp
    MainWindow_service.cpp
    MainWindow_sidebar.cpp
    PageCursor.cpp
    ScanState.cpp
    UiState.cpp
    VLLineEdit.cpp
    Widget_StatusBar.cpp
    Widget_StatusBar.ui
    ${MAIN_PICTURES_CPP})
set_target_properties(vl_scanapp_window PROPERTIES AUTOMOC ON AUTOUIC ON POSITION_INDEPENDENT_CODE ON)
vl_target_defaults(vl_scanapp_window)
# The generated form headers are part of the window's interface for its tests.
target_include_directories(vl_scanapp_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/vl_scanapp_window_autogen/include)
target_link_libraries(vl_scanapp_window PUBLIC Qt5::Widgets vl_scanapp_widgets vl_scanapp_core vl_scanapp_dialogs vl_scanapp_views
    vl_scanapp_shared vl_user_prompts VLBase VLImgFmt lang)

vl_scanapp_add_translations(${CMAKE_CURRENT_SOURCE_DIR}/main_zh_CN.ts ${CMAKE_CURRENT_SOURCE_DIR}/main_zh_EN.ts)

add_executable(VorlaScan2 main.cpp)
vl_target_defaults(VorlaScan2)
target_link_libraries(VorlaScan2 PRIVATE vl_scanapp_window vl_scanapp_translations)
add_dependencies(VorlaScan2 vorlascan_manual)

if(VL_BUILD_TESTS)
    include(${CMAKE_CURRENT_SOURCE_DIR}/tests/window_tests.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/tests/imageops_tests.cmake)
endif()
