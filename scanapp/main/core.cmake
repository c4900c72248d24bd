# vl_scanapp_core: the scanning application's parts without a window of their own: the VLWindow Qt
# bridge, the version binding (libVLVersion.so loaded at run time: its header only), the device
# layer over VLTwainUser, the page writer of the scanning road, the text-recognition hand-over to
# VLOCR, the saving rules and result texts, the language choice and the log clean-up.
find_package(Qt5 REQUIRED COMPONENTS Widgets)

set(VL_SCANAPP_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(vl_scanapp_core STATIC
    ${VL_SCANAPP_CORE_DIR}/BatchFileSink.cpp
    ${VL_SCANAPP_CORE_DIR}/BatchFileSink.h
    ${VL_SCANAPP_CORE_DIR}/CachePageSink.cpp
    ${VL_SCANAPP_CORE_DIR}/CachePageSink.h
    ${VL_SCANAPP_CORE_DIR}/DeviceUser.cpp
    ${VL_SCANAPP_CORE_DIR}/DeviceUser.h
    ${VL_SCANAPP_CORE_DIR}/DeviceUserMgr.cpp
    ${VL_SCANAPP_CORE_DIR}/DeviceUserMgr.h
    ${VL_SCANAPP_CORE_DIR}/Language.cpp
    ${VL_SCANAPP_CORE_DIR}/LostPages.cpp
    ${VL_SCANAPP_CORE_DIR}/LostPages.h
    ${VL_SCANAPP_CORE_DIR}/OcrQueue.cpp
    ${VL_SCANAPP_CORE_DIR}/OcrQueue.h
    ${VL_SCANAPP_CORE_DIR}/OldLogs.cpp
    ${VL_SCANAPP_CORE_DIR}/OrderedWriterPool.cpp
    ${VL_SCANAPP_CORE_DIR}/OrderedWriterPool.h
    ${VL_SCANAPP_CORE_DIR}/ProgramFolder.cpp
    ${VL_SCANAPP_CORE_DIR}/SaveRules.cpp
    ${VL_SCANAPP_CORE_DIR}/ScanPageWriter.cpp
    ${VL_SCANAPP_CORE_DIR}/ScanPageWriter.h
    ${VL_SCANAPP_CORE_DIR}/VersionDll.cpp
    ${VL_SCANAPP_CORE_DIR}/VLWindowBridge.cpp
    ${VL_SCANAPP_CORE_DIR}/VLWindowBridge.h)
set_target_properties(vl_scanapp_core PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
vl_target_defaults(vl_scanapp_core)
target_include_directories(vl_scanapp_core PUBLIC ${VL_SCANAPP_CORE_DIR}
                                                  $<TARGET_PROPERTY:VLVersion,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(vl_scanapp_core PUBLIC Qt5::Widgets VLBase VLTwainUser VLImgFmt VLImgProc vl_window
                                             vl_scanapp_shared vl_user_prompts vl_atomic_file Threads::Threads)
# Loaded at run time from the program folder, but part of what the application needs there.
add_dependencies(vl_scanapp_core VLVersion)

vl_scanapp_add_translations(${VL_SCANAPP_CORE_DIR}/core_zh_CN.ts ${VL_SCANAPP_CORE_DIR}/core_zh_EN.ts)

if(VL_BUILD_TESTS)
    set(core_tests ${VL_SCANAPP_CORE_DIR}/tests)

    # Stand-ins for libVLVersion.so: complete, missing one export, and with a manager that fails.
    foreach(variant COMPLETE WITHOUT_LOCK_INFO NO_MANAGER)
        string(TOLOWER ${variant} name)
        add_library(scanapp_fake_version_${name} MODULE ${core_tests}/fake_version_library.cpp)
        vl_target_defaults(scanapp_fake_version_${name})
        target_include_directories(scanapp_fake_version_${name} PRIVATE
                                   $<TARGET_PROPERTY:VLVersion,INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(scanapp_fake_version_${name} PRIVATE VLVERSION_BUILDING FAKE_VERSION_${variant})
        set_target_properties(scanapp_fake_version_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VL_TEST_OUTPUT_DIR})
    endforeach()

    add_library(scanapp_core_test_support STATIC ${core_tests}/CoreTestSupport.cpp ${VL_QT_TEST_MAIN})
    vl_target_defaults(scanapp_core_test_support)
    target_include_directories(scanapp_core_test_support PUBLIC ${core_tests})
    target_link_libraries(scanapp_core_test_support PUBLIC vl_scanapp_core GTest::gtest)

    # The widget-free rules and the scanning road's pieces on threads of their own.
    vl_add_gtest(NAME scanapp_core_tests THREADS
        SOURCES ${core_tests}/language_test.cpp
                ${core_tests}/old_logs_test.cpp
                ${core_tests}/save_rules_test.cpp
                ${core_tests}/page_writer_test.cpp
                ${core_tests}/ocr_queue_test.cpp
                ${core_tests}/window_bridge_test.cpp
                ${core_tests}/version_dll_test.cpp
                $<TARGET_OBJECTS:vl_scanapp_translations>
        LIBS scanapp_core_test_support vl_fake_version_server ${CMAKE_DL_LIBS}
        NAME_PREFIX main.
        NO_MAIN)
    add_dependencies(scanapp_core_tests VLOCR VLVersion scanapp_fake_version_complete
                     scanapp_fake_version_without_lock_info scanapp_fake_version_no_manager)
    target_compile_definitions(scanapp_core_tests PRIVATE
        VLOCR_PROGRAM="$<TARGET_FILE:VLOCR>"
        VLVERSION_LIBRARY="$<TARGET_FILE:VLVersion>"
        FAKE_VERSION_COMPLETE="$<TARGET_FILE:scanapp_fake_version_complete>"
        FAKE_VERSION_WITHOUT_LOCK_INFO="$<TARGET_FILE:scanapp_fake_version_without_lock_info>"
        FAKE_VERSION_NO_MANAGER="$<TARGET_FILE:scanapp_fake_version_no_manager>")

    # The page writer's pool with write functions of the tests' own.
    vl_add_gtest(NAME scanapp_core_writer_pool_tests THREADS
        SOURCES ${core_tests}/ordered_writer_pool_test.cpp
        LIBS scanapp_core_test_support
        NAME_PREFIX main.
        NO_MAIN)

    # The device layer through the real chain: client, manager, data source, simulated scanner.
    vl_add_gtest(NAME scanapp_core_device_tests THREADS
        SOURCES ${core_tests}/device_layer_test.cpp
        LIBS scanapp_core_test_support vl_registry vlsane ${CMAKE_DL_LIBS}
        NAME_PREFIX main.
        NO_MAIN)
    add_dependencies(scanapp_core_device_tests twaindsm)
    if(TARGET vorlantwain700)
        add_dependencies(scanapp_core_device_tests vorlantwain700 vlsane)
    endif()
endif()
