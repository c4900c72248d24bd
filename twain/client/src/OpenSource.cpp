#include "OpenSource.h"

#include "GlobalContainer.h"
#include "RememberedSource.h"

#include <algorithm>
#include <memory>

namespace vl::twain {

TW_UINT16 lastCondition(VLTwainDS ds) {
    TW_STATUS status{};
    // DG_CONTROL / DAT_STATUS / MSG_GET
    const TW_UINT16 rc = ds->connection->call(&ds->identity, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return rc == TWRC_SUCCESS ? status.ConditionCode : TWCC_BUMMER;
}

namespace {

TW_UINT16 userInterfaceRequest(VLTwainDS ds, TW_UINT16 msg, int showUI, VLWindow* parent) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = static_cast<TW_BOOL>(showUI & 0xFFFF);
    ui.ModalUI = 0;
    ui.hParent = parent;
    return ds->connection->call(&ds->identity, DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
}

// Why a scan cannot start, in the result codes of the library.
int scanRefusal(VLTwainDS ds) {
    switch (lastCondition(ds)) {
    case TWCC_CHECKDEVICEONLINE:
        return VLTWAIN_ERR_DEVICEOFFLINE;
    case TWCC_MAXCONNECTIONS:
        return VLTWAIN_ERR_DEVICEBUSY;
    case TWCC_NOMEDIA:
        return VLTWAIN_ERR_NOPAPER;
    case TWCC_SEQERROR:
        // Out of sequence in state 4 means enabled already: the settings window is open.
        return VLTWAIN_ERR_SETTINGSOPEN;
    default:
        return VLTWAIN_ERR_FAIL;
    }
}

// Sets CAP_XFERCOUNT with a 16-bit value; answers the source's return code, or nothing when the
// container cannot be had.
std::optional<TW_UINT16> setTransferCount(VLTwainDS ds, int count) {
    GlobalContainer container = makeInt16Value(static_cast<TW_INT16>(count & 0xFFFF));
    if (!container) return std::nullopt;
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, container.get()};
    return capabilityRequest(ds, MSG_SET, capability);
}

// Takes what the last enable stored and clears it, so that no callback follows and a second
// disable restores nothing.
VLTwainDSRecord::Enabled takeEnabled(VLTwainDS ds) {
    std::lock_guard<std::mutex> lock(ds->mutex);
    VLTwainDSRecord::Enabled taken = ds->enabled;
    ds->enabled = VLTwainDSRecord::Enabled{};
    return taken;
}

// DG_CONTROL / DAT_USERINTERFACE / MSG_DISABLEDS, then the transfer count a single scan replaced.
void sendDisable(VLTwainDS ds, const VLTwainDSRecord::Enabled& taken) {
    userInterfaceRequest(ds, MSG_DISABLEDS, taken.showUI, taken.parent);
    if (taken.singleScan) setTransferCount(ds, taken.savedCount);
}

void storeEnabled(VLTwainDS ds, const VLTwainDSRecord::Enabled& enabled) {
    std::lock_guard<std::mutex> lock(ds->mutex);
    ds->enabled = enabled;
}

// The source's CAP_XFERCOUNT: the answer's return code, and the count when it could be read.
struct CountAnswer {
    TW_UINT16 returnCode;
    std::optional<std::int32_t> count;
};

CountAnswer currentTransferCount(VLTwainDS ds) {
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
    const TW_UINT16 rc = capabilityRequest(ds, MSG_GETCURRENT, capability);
    if (rc != TWRC_SUCCESS) return {rc, std::nullopt};
    GlobalContainer answer(capability.hContainer);
    return {rc, readIntegerValue(answer.get())};
}

} // namespace

TW_UINT16 capabilityRequest(VLTwainDS ds, TW_UINT16 msg, TW_CAPABILITY& capability) {
    return ds->connection->call(&ds->identity, DG_CONTROL, DAT_CAPABILITY, msg, &capability);
}

int openSource(VLTwainDSM dsm, TW_IDENTITY* identity, VLTwainDS* out) {
    auto ds = std::make_unique<VLTwainDSRecord>();
    ds->connection = dsm;
    // DG_CONTROL / DAT_IDENTITY / MSG_OPENDS
    if (dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, identity) != TWRC_SUCCESS)
        return VLTWAIN_ERR_FAIL;
    ds->identity = *identity;
    const std::string productName = fieldText(ds->identity.ProductName);
    dsm->open.reserve(dsm->open.size() + 1);
    // Everything the thread reads is in place before it starts.
    if (VLBase_CreateEvent(0, 0, &ds->transferReady) != VL_OK ||
        VLBase_OpenThread(&sourceTransferThread, ds.get(), &ds->thread) != VL_OK) {
        if (ds->transferReady) VLBase_DestroyEvent(ds->transferReady);
        dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds->identity);
        return VL_FAILURE;
    }
    ds->opened = 1;
    // Nothing below may throw: the thread runs on the record from here on.
    writeRememberedSource(productName);
    dsm->open.push_back(ds.get());
    *out = ds.release();
    return VL_OK;
}

int closeSource(VLTwainDS ds) {
    // Waiting for its own thread would never end.
    if (onTransferThreadOf(ds)) return VL_FAILURE;
    VLTwainDSRecord::Enabled taken = takeEnabled(ds);
    // The thread ends before the source is disabled and closed, so nothing reaches a closed source.
    ds->stop.store(true);
    VLBase_SetEvent(ds->transferReady);
    VLBase_CloseThread(ds->thread);
    ds->thread = nullptr;
    sendDisable(ds, taken);
    // DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS; the answer does not keep the source.
    ds->connection->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds->identity);
    VLBase_DestroyEvent(ds->transferReady);
    ds->transferReady = nullptr;
    ds->opened = 0;
    auto& open = ds->connection->open;
    auto found = std::find(open.begin(), open.end(), ds);
    if (found != open.end()) open.erase(found);
    delete ds;
    return VL_OK;
}

int enableSource(VLTwainDS ds, int showUI, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam,
                 VLTwainDSImageFunc imageFunc, void* imageParam) {
    if (userInterfaceRequest(ds, MSG_ENABLEDS, showUI, parent) != TWRC_SUCCESS) return scanRefusal(ds);
    // Stored after the enable: its MSG_XFERREADY reaches the thread only through the window's queue.
    std::lock_guard<std::mutex> lock(ds->mutex);
    ds->enabled.showUI = showUI;
    ds->enabled.parent = parent;
    ds->enabled.eventFunc = eventFunc;
    ds->enabled.eventParam = eventParam;
    ds->enabled.imageFunc = imageFunc;
    ds->enabled.imageParam = imageParam;
    return VL_OK;
}

int enableSingleScan(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam,
                     VLTwainDSImageFunc imageFunc, void* imageParam) {
    const CountAnswer saved = currentTransferCount(ds);
    if (saved.returnCode != TWRC_SUCCESS) return VLTWAIN_ERR_FAIL;
    if (!saved.count) return VL_FAILURE;
    const std::optional<TW_UINT16> set = setTransferCount(ds, 1);
    if (!set) return VL_FAILURE;
    // The count is set only while the source is not enabled, so its refusal tells why too.
    if (*set != TWRC_SUCCESS) return scanRefusal(ds);
    if (userInterfaceRequest(ds, MSG_ENABLEDS, 0, parent) != TWRC_SUCCESS) {
        const int refusal = scanRefusal(ds);
        // Later scans must not stay cut to one page.
        setTransferCount(ds, *saved.count);
        return refusal;
    }
    VLTwainDSRecord::Enabled enabled;
    enabled.singleScan = 1;
    enabled.savedCount = *saved.count;
    enabled.showUI = 0;
    enabled.parent = parent;
    enabled.eventFunc = eventFunc;
    enabled.eventParam = eventParam;
    enabled.imageFunc = imageFunc;
    enabled.imageParam = imageParam;
    storeEnabled(ds, enabled);
    return VL_OK;
}

int enableSettingsOnly(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc, void* eventParam) {
    {
        // Asked again while the interface is shown: it is there already (above its application).
        // The source would refuse a second enable as out of sequence, which is no failure to open.
        std::lock_guard<std::mutex> lock(ds->mutex);
        if (ds->enabled.settingsOnly) return VL_OK;
    }
    if (userInterfaceRequest(ds, MSG_ENABLEDSUIONLY, 1, parent) != TWRC_SUCCESS) {
        return lastCondition(ds) == TWCC_CHECKDEVICEONLINE ? VLTWAIN_ERR_DEVICEOFFLINE : VLTWAIN_ERR_FAIL;
    }
    // The single-scan state and saved count stay as they are.
    std::lock_guard<std::mutex> lock(ds->mutex);
    ds->enabled.showUI = 1;
    ds->enabled.settingsOnly = 1;
    ds->enabled.parent = parent;
    ds->enabled.eventFunc = eventFunc;
    ds->enabled.eventParam = eventParam;
    ds->enabled.imageFunc = nullptr;
    ds->enabled.imageParam = nullptr;
    return VL_OK;
}

int disableSource(VLTwainDS ds) {
    sendDisable(ds, takeEnabled(ds));
    return VL_OK;
}

void signalTransferReady(VLTwainDS ds) {
    VLBase_SetEvent(ds->transferReady);
}

} // namespace vl::twain
