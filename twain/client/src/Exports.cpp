// The 23 C exports: argument checks first, then the body, with no exception let out.
#include "VLTwainUser.h"

#include "Connection.h"
#include "GlobalContainer.h"
#include "DeviceCapabilities.h"
#include "OpenSource.h"
#include "RememberedSource.h"
#include "VLTwainUI.h"
#include "vl_export_guard.h"

#include <cstring>

using vl::guardedExport;
namespace tw = vl::twain;

namespace {

// Answer of the source-list dialog when it cannot run.
constexpr int kDialogFailed = 7;

// Index of the accepted source the remembered name names, else 0.
std::size_t rememberedIndex(const std::vector<TW_IDENTITY>& accepted, const std::string& remembered) {
    // The first match wins when two sources share a name. For accepted sources A and B, a
    // remembered B gives 1 and an unknown name gives 0. An empty list gives 0 as well, which is no
    // valid index then, so the caller has to rule that case out first.
    for (std::size_t index = 0; index < accepted.size(); ++index)
        if (tw::fieldText(accepted[index].ProductName) == remembered) return index;
    return 0;
}

} // namespace

extern "C" {

// Only the result pointer is checked here; createConnection refuses a null window with the same
// code. The handle is written on success only.
VLTWAINUSER_API int VLTwain_CreateDSM(VLWindow* window, VLTwainDSM* out) {
    if (!out) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::createConnection(window, out); });
}

// Answers VL_FAILURE while a source of the connection is still open. After VL_OK the record is
// deleted and the handle must not be used again.
VLTWAINUSER_API int VLTwain_DestroyDSM(VLTwainDSM dsm) {
    if (!dsm) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::destroyConnection(dsm); });
}

// The list is filled when the connection is made, so valid indexes run from 0 to one below this
// count.
VLTWAINUSER_API int VLTwain_GetDSCount(VLTwainDSM dsm, unsigned int* count) {
    if (!dsm || !count) return VL_INVALID_ARG;
    *count = static_cast<unsigned int>(dsm->accepted.size());
    return VL_OK;
}

VLTWAINUSER_API int VLTwain_GetDSNameWithIndex(VLTwainDSM dsm, unsigned int index, char* buf,
                                               unsigned int bufLen) {
    if (!dsm || !buf || bufLen == 0) return VL_INVALID_ARG;
    if (index >= dsm->accepted.size()) return VL_INVALID_ARG;
    // A name of 12 characters needs bufLen 13; with 12 the answer is VL_FAILURE and the buffer is
    // untouched.
    return tw::copyName(dsm->accepted[index].ProductName, buf, bufLen);
}

VLTWAINUSER_API int VLTwain_GetDSName(VLTwainDS ds, char* buf, unsigned int bufLen) {
    if (!ds || !buf || bufLen == 0) return VL_INVALID_ARG;
    return tw::copyName(ds->identity.ProductName, buf, bufLen);
}

VLTWAINUSER_API int VLTwain_OpenDS(VLTwainDSM dsm, unsigned int index, VLTwainDS* out) {
    if (!dsm || !out) return VL_INVALID_ARG;
    if (index >= dsm->accepted.size()) return VL_INVALID_ARG;
    // The list entry itself is passed, not a copy, so anything the manager writes into the
    // identity while opening stays in the list. The open source keeps its own copy.
    return guardedExport([&] { return tw::openSource(dsm, &dsm->accepted[index], out); });
}

VLTWAINUSER_API int VLTwain_OpenDefaultDS(VLTwainDSM dsm, VLTwainDS* out) {
    if (!dsm || !out) return VL_INVALID_ARG;
    // Has to come before rememberedIndex, whose fallback of 0 needs at least one entry.
    if (dsm->accepted.empty()) return VL_FAILURE;
    return guardedExport([&] {
        const std::size_t index = rememberedIndex(dsm->accepted, tw::readRememberedSource());
        return tw::openSource(dsm, &dsm->accepted[index], out);
    });
}

VLTWAINUSER_API int VLTwain_OpenSelectedDS(VLTwainDSM dsm, VLTwainDS* out) {
    if (!dsm || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        // Any answer other than success, an error included, is reported as a cancelled selection.
        TW_IDENTITY chosen{};
        // DG_CONTROL / DAT_IDENTITY / MSG_USERSELECT: the manager's own selection.
        if (dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) != TWRC_SUCCESS)
            return VLTWAIN_ERR_CANCELUI;
        return tw::openSource(dsm, &chosen, out);
    });
}

VLTWAINUSER_API int VLTwain_OpenSelectedDSEx(VLTwainDSM dsm, VLTwainDS* out) {
    if (!dsm || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        // Held in a local so that the text behind c_str() lives until the dialog returns.
        const std::string remembered = tw::readRememberedSource();
        TW_IDENTITY chosen{};
        const int answer = show_twain_srclist_ui(dsm->accepted.data(), static_cast<int>(dsm->accepted.size()),
                                                 remembered.c_str(), dsm->window, &chosen);
        // Tested before the choice, since a dialog that could not run leaves no choice either and
        // would otherwise look cancelled.
        if (answer == kTwainUiCannotRun) return kDialogFailed;
        // The identity starts zeroed, so an Id of 0 means that nothing was chosen.
        if (chosen.Id == 0) return VLTWAIN_ERR_CANCELUI;
        return tw::openSource(dsm, &chosen, out);
    });
}

// Answers VL_FAILURE when called from the source's own transfer thread, for instance inside a
// callback running there, because closing waits for that thread. After VL_OK the handle is
// deleted.
VLTWAINUSER_API int VLTwain_CloseDS(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::closeSource(ds); });
}

// When the source refuses, the result tells an offline device, a busy device, missing paper and an
// open settings window apart; other reasons give VLTWAIN_ERR_FAIL.
VLTWAINUSER_API int VLTwain_EnableDS(VLTwainDS ds, int showUI, VLWindow* parent, VLTwainDSEventFunc eventFunc,
                                     void* eventParam, VLTwainDSImageFunc imageFunc, void* imageParam) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport(
        [&] { return tw::enableSource(ds, showUI, parent, eventFunc, eventParam, imageFunc, imageParam); });
}

// Takes no showUI because the source is enabled without its interface. The transfer count is set
// to 1 for this scan and put back on disable: a count of -1 is saved, replaced by 1 and later
// restored as -1.
VLTWAINUSER_API int VLTwain_EnableDSWithSingleScan(VLTwainDS ds, VLWindow* parent,
                                                   VLTwainDSEventFunc eventFunc, void* eventParam,
                                                   VLTwainDSImageFunc imageFunc, void* imageParam) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport(
        [&] { return tw::enableSingleScan(ds, parent, eventFunc, eventParam, imageFunc, imageParam); });
}

// While the settings are already shown, another call answers VL_OK without asking the source, and
// its parent and callback are not stored.
VLTWAINUSER_API int VLTwain_EnableDSUIOnly(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc,
                                           void* eventParam) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::enableSettingsOnly(ds, parent, eventFunc, eventParam); });
}

// Clears the stored callbacks before it tells the source, and answers VL_OK whatever the source
// says. A second call sends the request again but has no transfer count to restore.
VLTWAINUSER_API int VLTwain_DisableDS(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::disableSource(ds); });
}

// Unlike VLTwain_GetDSName this asks the device, and a buffer that is too small gives
// VL_INVALID_ARG instead of VL_FAILURE.
VLTWAINUSER_API int VLTwain_GetDSDeviceName(VLTwainDS ds, char* buf, unsigned int bufLen) {
    if (!ds || !buf || bufLen == 0) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::getDeviceName(ds, buf, bufLen); });
}

VLTWAINUSER_API int VLTwain_GetDSDeviceCustomInfo(VLTwainDS ds, VLTwainDeviceCustomInfo* info) {
    if (!ds || !info) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::getDeviceCustomInfo(ds, info); });
}

// Each text may have at most 33 bytes, one less than its 34-byte item; a longer one gives
// VL_INVALID_ARG and nothing is sent.
VLTWAINUSER_API int VLTwain_LoginDS(VLTwainDS ds, const char* user, const char* password) {
    if (!ds || !user || !password) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::login(ds, user, password); });
}

VLTWAINUSER_API int VLTwain_LogoutDS(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::logout(ds); });
}

VLTWAINUSER_API int VLTwain_ClearDSRollerCount(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::clearRollerCount(ds); });
}

// The path may have at most 255 bytes and is handed to the source unchanged.
VLTWAINUSER_API int VLTwain_GetDSDriverLog(VLTwainDS ds, const char* filePath) {
    if (!ds || !filePath) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::fetchLog(ds, tw::CUSTCAP_DRIVER_LOG, filePath); });
}

VLTWAINUSER_API int VLTwain_GetDSDeviceLog(VLTwainDS ds, const char* filePath) {
    if (!ds || !filePath) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::fetchLog(ds, tw::CUSTCAP_DEVICE_LOG, filePath); });
}

VLTWAINUSER_API int VLTwain_ClearDSDriverLog(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::clearLog(ds, tw::CUSTCAP_DRIVER_LOG); });
}

// Only the capability id separates this from clearing the driver log; message and container are
// the same.
VLTWAINUSER_API int VLTwain_ClearDSDeviceLog(VLTwainDS ds) {
    if (!ds) return VL_INVALID_ARG;
    return guardedExport([&] { return tw::clearLog(ds, tw::CUSTCAP_DEVICE_LOG); });
}

} // extern "C"
