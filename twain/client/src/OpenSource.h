// One open data source (the VLTwainDS handle): its identity, what the last enable asked for, the
// callbacks and the transfer thread that runs them.
#pragma once

#include "Connection.h"

#include <atomic>
#include <mutex>

struct VLTwainDSRecord {
    VLTwainDSM connection = nullptr;
    TW_IDENTITY identity{};
    int opened = 0;

    // What the last successful enable asked for; guarded by `mutex` because a disable may come
    // from the transfer thread (a callback) as well as from the window's thread.
    struct Enabled {
        int singleScan = 0;
        int savedCount = -1; // CAP_XFERCOUNT before a single scan, -1 when none is saved
        int showUI = 0;
        int settingsOnly = 0; // enabled with the source's settings interface alone (still shown)
        VLWindow* parent = nullptr;
        VLTwainDSEventFunc eventFunc = nullptr;
        void* eventParam = nullptr;
        VLTwainDSImageFunc imageFunc = nullptr;
        void* imageParam = nullptr;
    };
    std::mutex mutex;
    Enabled enabled;

    VLEvent transferReady = nullptr; // auto-reset
    std::atomic<bool> stop{false};
    VLThread thread = nullptr;
};

namespace vl::twain {

// Opens the identity through the connection (for the first two opens, the element of the accepted
// list itself), remembers its name and starts its transfer thread.
int openSource(VLTwainDSM dsm, TW_IDENTITY* identity, VLTwainDS* out);
int closeSource(VLTwainDS ds);

int enableSource(VLTwainDS ds, int showUI, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam,
                 VLTwainDSImageFunc imageFunc, void* imageParam);
int enableSingleScan(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam,
                     VLTwainDSImageFunc imageFunc, void* imageParam);
int enableSettingsOnly(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam);
int disableSource(VLTwainDS ds);

// Wakes the transfer thread: the source announced MSG_XFERREADY.
void signalTransferReady(VLTwainDS ds);

// The transfer thread's body (VLThreadFunc).
void sourceTransferThread(VLThread thread, void* param);
// Whether the calling thread is the source's own transfer thread.
bool onTransferThreadOf(VLTwainDS ds);

// The condition code of the source's answer to the request sent to it last (DG_CONTROL / DAT_STATUS /
// MSG_GET), asked before anything else is sent to it; TWCC_BUMMER when the status cannot be had.
TW_UINT16 lastCondition(VLTwainDS ds);

// One request about a capability of the open source: DG_CONTROL / DAT_CAPABILITY / msg.
TW_UINT16 capabilityRequest(VLTwainDS ds, TW_UINT16 msg, TW_CAPABILITY& capability);

} // namespace vl::twain
