// The C exports of VLVersion: argument tests, then the C++ behind them. No exception leaves here.
#include "VLVersion.h"

#include "HttpClient.h"
#include "InstalledApp.h"
#include "QueuedPosts.h"
#include "Records.h"
#include "ServerRequests.h"
#include "VersionCompare.h"
#include "VersionList.h"
#include "VersionMgr.h"
#include "vl_export_guard.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

using namespace vlversion;
using vl::guardedExport;

// A fold over || that is true as soon as one text is null. The exports call it before they build a
// std::string from their texts, which must not be done from a null pointer.
template <class... Texts>
bool anyNull(const Texts*... texts) {
    return ((texts == nullptr) || ...);
}

// Turns the outcome of a list request into the C answer. *list and *count are written only
// together with VL_OK; on any other answer the caller's variables keep what they held and there is
// nothing to release.
int handOutList(const std::vector<VersionInfo>& entries, int result, VersionEntry** list, int* count) {
    if (result == VL_SERVER_UNREACHABLE) return result;
    // A successful answer without entries counts as a failure, so a caller that gets VL_OK has at
    // least one entry. The INT_MAX bound keeps the cast of the size to int exact.
    if (result != VL_OK || entries.empty() || entries.size() > static_cast<size_t>(INT_MAX))
        return VL_FAILURE;
    // The array passes to the caller, who gives it back through VLVersion_ReleaseVersionList with
    // the same count.
    VersionEntry* array = newVersionArray(entries);
    if (!array) return VL_OUT_OF_MEMORY;
    *list = array;
    *count = static_cast<int>(entries.size());
    return VL_OK;
}

// The shared body of the install and uninstall posts, which differ only in type. Unlike the user
// and device events, the record does not go through the manager's queue but straight to
// postAppRecord.
int postSimpleAppRecord(VersionMgr mgr, AppRecordType type, const char* appName, const char* oemName,
                        const char* desc) {
    if (!mgr || anyNull(appName, oemName, desc)) return VL_INVALID_ARG;
    // Copying the texts into the record can throw, so it happens inside the guard; the null tests
    // above cannot throw and stay outside.
    return guardedExport([&]() -> int {
        AppRecord record;
        record.type = type;
        record.appName = appName;
        record.oemName = oemName;
        record.desc = desc;
        // The abort check is made as the request starts, so a cancel that came earlier does not
        // end it.
        return postAppRecord(record, callerRequestAbort(mgr));
    });
}

// The shared body of the four user events, which differ only in id. The event is handed to the
// manager's queue, so no caller's abort check is needed.
int postUserEvent(VersionMgr mgr, uint32_t id, const char* appName, const char* oemName) {
    if (!mgr || anyNull(appName, oemName)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int { return queueUserEvent(mgr, id, appName, oemName); });
}

// sn is tested by the queue: a null or empty one makes the gated posts answer 1.
int postDeviceEvent(VersionMgr mgr, uint32_t id, const char* devName, const char* sn, const char* devType,
                    const char* fw, int value) {
    if (!mgr || anyNull(devName, devType, fw)) return VL_INVALID_ARG;
    // The lock event alone refuses a null sn as an invalid argument. An empty sn passes this test
    // and is left to the queue, as for the other device events.
    if (id == VLVERSION_MSG_DEVICE_LOCK && !sn) return VL_INVALID_ARG;
    return guardedExport([&]() -> int { return queueDeviceEvent(mgr, id, devName, sn, devType, fw, value); });
}

} // namespace

extern "C" {

// *out is written only when the manager exists; it is then the caller's until
// VLVersion_DestroyMgr. The worker may still be fetching the switches when this returns.
VLVERSION_API int VLVersion_CreateMgr(VersionMgr* out) {
    if (!out) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        VersionMgr mgr = createManager();
        if (!mgr) return VL_FAILURE;
        *out = mgr;
        return VL_OK;
    });
}

// Frees the manager, so the handle must not be used afterwards. Callers' requests must have
// returned before this call, because their abort checks read the manager.
VLVERSION_API int VLVersion_DestroyMgr(VersionMgr mgr) {
    if (!mgr) return VL_INVALID_ARG;
    destroyManager(mgr);
    return VL_OK;
}

// For use from another thread while a request keeps its caller waiting. It only raises a counter
// and returns at once, without waiting for the requests to end; what the worker is sending goes
// on.
VLVERSION_API int VLVersion_CancelRequests(VersionMgr mgr) {
    if (!mgr) return VL_INVALID_ARG;
    cancelRequests(mgr);
    return VL_OK;
}

// Gives a copy of the switches as they stand now. They are all 0 until the worker's first request
// has ended, so a 0 read early does not mean that the server switched something off.
VLVERSION_API int VLVersion_GetServerConfig(VersionMgr mgr, VersionServerConfig* out) {
    if (!mgr || !out) return VL_INVALID_ARG;
    *out = switchesOf(mgr);
    return VL_OK;
}

VLVERSION_API int VLVersion_GetVersionList(VersionMgr mgr, const char* appName, const char* oemName,
                                           VersionEntry** list, int* count) {
    if (!mgr || !list || !count || anyNull(appName, oemName)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::vector<VersionInfo> entries;
        int result = requestAppVersionList(appName, oemName, entries, callerRequestAbort(mgr));
        // The entries live only for this call; handOutList copies them into C records that outlast
        // it.
        return handOutList(entries, result, list, count);
    });
}

VLVERSION_API int VLVersion_GetDriverVersionList(VersionMgr mgr, const char* devType, VersionEntry** list,
                                                 int* count) {
    if (!mgr || !list || !count || !devType) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::vector<VersionInfo> entries;
        int result = requestDriverVersionList(devType, entries, callerRequestAbort(mgr));
        return handOutList(entries, result, list, count);
    });
}

// count must be the one handed out with the list: that many entries have their strings freed
// before the block itself goes.
VLVERSION_API int VLVersion_ReleaseVersionList(VersionEntry* list, int count) {
    if (!list || count <= 0) return VL_INVALID_ARG;
    releaseVersionArray(list, count);
    return VL_OK;
}

VLVERSION_API int VLVersion_GetCurrVersion(const char* appName, const char* oemName, char* buf,
                                           unsigned bufLen) {
    if (!buf || bufLen == 0 || anyNull(appName, oemName)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string version = readOemAppVersion(appName, oemName);
        // The closing zero needs a byte too: "2.1.0" has 5 characters and needs a bufLen of 6.
        // With 5 the answer is VL_FAILURE and buf is untouched. An empty version fits any buffer
        // and answers VL_OK.
        if (bufLen < version.size() + 1) return VL_FAILURE;
        std::memcpy(buf, version.c_str(), version.size() + 1);
        return VL_OK;
    });
}

// The order goes to *result and the return value tells only whether the call worked, so an order
// of -1 cannot be taken for an error.
VLVERSION_API int VLVersion_CompareVersion(const char* version1, const char* version2, int* result) {
    if (!result || anyNull(version1, version2)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        *result = compareVersionStrings(version1, version2);
        return VL_OK;
    });
}

VLVERSION_API int VLVersion_BlackListCheck(VersionMgr mgr, const char* sn, int* inList) {
    if (!mgr || !sn || !inList) return VL_INVALID_ARG;
    *inList = 0;
    // inList was set to 0 first, so a request that ends without writing it leaves 0. Callers must
    // look at the return value to tell that from a real "not listed".
    return guardedExport([&]() -> int { return checkBlackList(sn, *inList, callerRequestAbort(mgr)); });
}

// func and param are passed on untested, so a null func reaches downloadToFile as it is. mgr only
// has to be non-null; no abort check is made from it.
VLVERSION_API int VLVersion_HttpDownload(VersionMgr mgr, const char* url, const char* localPath,
                                         VLHttpDownloadFunc func, void* param) {
    if (!mgr || anyNull(url, localPath)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int { return downloadToFile(url, localPath, func, param); });
}

VLVERSION_API int VLVersion_PostInstallInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                            const char* desc) {
    return postSimpleAppRecord(mgr, AppRecordType::Install, appName, oemName, desc);
}

VLVERSION_API int VLVersion_PostUninstallInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                              const char* desc) {
    return postSimpleAppRecord(mgr, AppRecordType::Uninstall, appName, oemName, desc);
}

VLVERSION_API int VLVersion_PostCrashInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                          const char* desc, const char* crashFilePath,
                                          const char* crashAddress) {
    if (!mgr || anyNull(appName, oemName, desc, crashFilePath, crashAddress)) return VL_INVALID_ARG;
    // With the crash switch at 0 neither the file nor the record is sent. That includes the time
    // before the worker has stored the server's switches.
    if (!switchesOf(mgr).crashReport) return VL_FAILURE;
    return guardedExport([&]() -> int {
        AppRecord record;
        // One check serves both requests, so a cancel during the upload or between the two also
        // ends the record's post. A check made anew for the second request would miss that cancel.
        const AbortCheck abort = callerRequestAbort(mgr);
        // The upload comes first because the record carries the url the server answers with; it is
        // written straight into crashData.
        const int uploaded = uploadCrashFile(crashFilePath, record.crashData, abort);
        // A record is not posted without its uploaded file. Only the unreachable server keeps its
        // own code; other failed uploads become VL_FAILURE.
        if (uploaded != VL_OK) return uploaded == VL_SERVER_UNREACHABLE ? uploaded : VL_FAILURE;
        record.type = AppRecordType::Crash;
        record.appName = appName;
        record.oemName = oemName;
        record.desc = desc;
        record.crashAddress = crashAddress;
        return postAppRecord(record, abort);
    });
}

// Sent from the caller's thread like the install record, with two more texts. No switch is tested
// here, unlike for the crash post.
VLVERSION_API int VLVersion_PostUserFeedback(VersionMgr mgr, const char* appName, const char* oemName,
                                             const char* desc, const char* content, const char* contact) {
    if (!mgr || anyNull(appName, oemName, desc, content, contact)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        AppRecord record;
        record.type = AppRecordType::Feedback;
        record.appName = appName;
        record.oemName = oemName;
        record.desc = desc;
        record.content = content;
        record.contact = contact;
        return postAppRecord(record, callerRequestAbort(mgr));
    });
}

VLVERSION_API int VLVersion_PostUserOpenInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return postUserEvent(mgr, VLVERSION_MSG_USER_OPEN, appName, oemName);
}

VLVERSION_API int VLVersion_PostUserCloseInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return postUserEvent(mgr, VLVERSION_MSG_USER_CLOSE, appName, oemName);
}

VLVERSION_API int VLVersion_PostUserLoginInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return postUserEvent(mgr, VLVERSION_MSG_USER_LOGIN, appName, oemName);
}

VLVERSION_API int VLVersion_PostUserLogoutInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return postUserEvent(mgr, VLVERSION_MSG_USER_LOGOUT, appName, oemName);
}

VLVERSION_API int VLVersion_PostDeviceOpenInfo(VersionMgr mgr, const char* devName, const char* sn,
                                               const char* devType, const char* fw) {
    // Open, close, clear-roller and paper-jam events have no number to report, so value is 0.
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_OPEN, devName, sn, devType, fw, 0);
}

VLVERSION_API int VLVersion_PostDeviceCloseInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                const char* devType, const char* fw) {
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_CLOSE, devName, sn, devType, fw, 0);
}

VLVERSION_API int VLVersion_PostDeviceClearRollerInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                      const char* devType, const char* fw) {
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_CLEARROLLER, devName, sn, devType, fw, 0);
}

VLVERSION_API int VLVersion_PostDevicePaperJamInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                   const char* devType, const char* fw) {
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_PAPERJAM, devName, sn, devType, fw, 0);
}

VLVERSION_API int VLVersion_PostDeviceScanCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                    const char* devType, const char* fw, int count) {
    // The count travels as value and is not tested here, so 0 and negative numbers are passed on
    // too.
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_SCANCOUNT, devName, sn, devType, fw, count);
}

VLVERSION_API int VLVersion_PostDeviceHistroyCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                       const char* devType, const char* fw, int count) {
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_HISTORYCOUNT, devName, sn, devType, fw, count);
}

VLVERSION_API int VLVersion_PostDeviceRollerCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                      const char* devType, const char* fw, int count) {
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_ROLLERCOUNT, devName, sn, devType, fw, count);
}

VLVERSION_API int VLVersion_PostDeviceLockInfo(VersionMgr mgr, const char* devName, const char* sn,
                                               const char* devType, const char* fw, int lock) {
    // lock uses the same value parameter as the counts.
    return postDeviceEvent(mgr, VLVERSION_MSG_DEVICE_LOCK, devName, sn, devType, fw, lock);
}

VLVERSION_API int VLVersion_GetAppStatus(const char* appName, const char* oemName, int* running) {
    if (anyNull(appName, oemName) || !running) return VL_INVALID_ARG;
    *running = 0;
    // running was set to 0 first, so it still reads "not running" when the lookup throws.
    return guardedExport([&]() -> int {
        *running = isProgramRunning(readAppPath(appName, oemName)) ? 1 : 0;
        return VL_OK;
    });
}

VLVERSION_API int VLVersion_GetAppPath(const char* appName, const char* oemName, char* buf, unsigned bufLen) {
    if (!buf || bufLen == 0 || anyNull(appName, oemName)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string path = readAppPath(appName, oemName);
        // As for the version text, the closing zero counts: a path of 20 characters needs a bufLen
        // of 21.
        if (bufLen < path.size() + 1) return VL_FAILURE;
        std::memcpy(buf, path.c_str(), path.size() + 1);
        return VL_OK;
    });
}

VLVERSION_API int VLVersion_RunApp(const char* appName, const char* oemName) {
    if (anyNull(appName, oemName)) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string path = readAppPath(appName, oemName);
        // An empty path starts nothing and still answers VL_OK, so the answer does not tell
        // whether a program was started.
        if (!path.empty()) startDetached(path);
        return VL_OK;
    });
}

} // extern "C"
