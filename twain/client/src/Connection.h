// One connection to the Data Source Manager on one application window (the VLTwainDSM handle).
#pragma once

#include "VLBase.h"
#include "VLTwainUser.h"
#include "VLWindow.h"
#include "twain_protocol.h"

#include <vector>

namespace vl::twain {

// Keeps the identities whose ProductName begins with "VORLASCAN" and whose major version is 4.
bool isAcceptedSource(const TW_IDENTITY& identity);

} // namespace vl::twain

struct VLTwainDSMRecord {
    VLDll library = nullptr;
    DSMENTRYPROC entry = nullptr;
    TW_IDENTITY application{};
    VLWindow* window = nullptr;
    VLWindowProc formerProcedure = nullptr;
    // Accepted sources in the manager's order; contiguous, as the source-list dialog reads them.
    std::vector<TW_IDENTITY> accepted;
    // Open sources in the order they were opened.
    std::vector<VLTwainDS> open;

    // One call to the manager with this connection's application identity as origin.
    TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
        return entry(&application, destination, dataGroup, dat, msg, data);
    }
};

namespace vl::twain {

int createConnection(VLWindow* window, VLTwainDSM* out);
int destroyConnection(VLTwainDSM dsm);
// Copies a fixed-size name field with its terminator; 1 (buffer untouched) when it does not fit.
int copyName(const TW_STR32& name, char* buf, unsigned int bufLen);

} // namespace vl::twain
