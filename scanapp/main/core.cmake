# vl_scanapp_core: the scanning application's parts without a window of their own: the VLWindow Qt
# bridge, the version binding (libVLVersion.so loaded at run time: its header only), the device
# layer over VLTwainUser, the page writer of the scanning road, the text-recognition hand-over to
# VLOCR, the saving rules and result texts, the language choice and the log clean-up.
find_package(Qt5 REQUIRED COMPONENTS Widgets)

set(VL_SCANAPP_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(vl_scanapp_core STATIC
    ${VL_SCANAPP_CORE_DIR}/DeviceUser.cpp
    ${VL_SCANAPP_CORE_DIR}/DeviceUser.h
    ${VL_SCANAPP_CORE_DIR}/DeviceUserMgr.cpp
    ${VL_SCANAPP_CORE_DIR}/DeviceUserMgr.h
    ${VL_SCANAPP_CORE_DIR}/Language.cpp
    ${VL_SCANAPP_CORE_DIR}/OcrQueue.cpp
    ${VL_SCANAPP_CORE_DIR}/OcrQueue.h
    ${VL_SCANAPP_CORE_DIR}/OldLogs.cpp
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
                                             vl_scanapp_shared vl_user_prompts Threads::Threads)
# Loaded at run time from the program folder, but part of what the application needs there.
add_dependencies(vl_scanapp_core VLVersion)

vl_scanapp_add_translations(${VL_SCANAPP_CORE_DIR}/core_zh_CN.ts ${VL_SCANAPP_CORE_DIR}/core_zh_EN.ts)
