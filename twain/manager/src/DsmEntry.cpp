// The manager's one export: a thin shim that lets no exception out.
#include "twaindsm.h"

#include "DataSourceManager.h"

#include <new>

// The public entry hands the call to the one manager and turns an exception into TWRC_FAILURE plus
// a condition that a later status request can read.
extern "C" VL_TWAINDSM_API TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination,
                                               TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                                               TW_MEMREF data) {
    TW_UINT16 condition = TWCC_BUMMER;
    try {
        return vl::dsm::DataSourceManager::instance().entry(origin, destination, dataGroup, dat, msg, data);
    } catch (const std::bad_alloc&) {
        condition = TWCC_LOWMEMORY;
    } catch (...) {
    }
    // Recording the condition may throw in turn; the caller then still gets TWRC_FAILURE.
    try {
        vl::dsm::DataSourceManager::instance().setCondition(origin, condition);
    } catch (...) {
    }
    return TWRC_FAILURE;
}
