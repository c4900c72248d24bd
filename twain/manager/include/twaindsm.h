// The Data Source Manager of the suite, libtwaindsm.so in the program folder.
//
// Its one export is DSM_Entry. An application loads the library by path, binds DSM_Entry by name and
// opens the manager with DG_CONTROL / DAT_PARENT / MSG_OPENDSM, the data pointer pointing at a
// variable that holds its window handle (`VLWindow*`). The manager assigns the application's Id,
// lists the data sources (`*.ds` in $VL_TWAIN_DS_PATH, else in the folder "twain" beside the
// library), hands each source DAT_ENTRYPOINT before opening it, routes every other call to the
// source's DS_Entry, and posts a window message (VLWM_NULL) to the application's window for every
// notification a source sends; the next DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT to that source then
// answers TWRC_DSEVENT with the notification in TW_EVENT.TWMessage. The manager shows no dialog:
// MSG_USERSELECT answers the default source. Memory that the manager and its sources hand to the
// application is global memory (globalmem.h), freed with vl::gmem::free.
#pragma once

#include "twain_protocol.h"

#define VL_TWAINDSM_API __attribute__((visibility("default")))

// File name of the manager in the program folder.
constexpr const char* kTwainDsmLibraryName = "libtwaindsm.so";
// Environment variable naming the folder of the data sources, in place of the default one.
constexpr const char* kTwainDsPathVariable = "VL_TWAIN_DS_PATH";

extern "C" VL_TWAINDSM_API TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination,
                                               TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                                               TW_MEMREF data);
