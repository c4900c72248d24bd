// A Data Source Manager that is not ours, for the tests, written from the TWAIN rules for what an
// application and a source see of their manager: MSG_OPENDSM with the application's window, the one
// source of the test program listed and opened (DAT_ENTRYPOINT handed over before MSG_OPENDS, with
// this manager's DSM_Entry and the memory functions of the test run), every other call to an open
// source routed to its DS_Entry, and a source's notifications (DAT_NULL) queued for the application,
// announced to its window and handed out by MSG_PROCESSEVENT. It answers DAT_ENTRYPOINT MSG_GET to the
// application too, so that both sides use the same memory functions.
#pragma once

#include "twain_protocol.h"

namespace dstest {

TW_UINT16 foreignDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                          TW_UINT16 msg, TW_MEMREF data);

} // namespace dstest
