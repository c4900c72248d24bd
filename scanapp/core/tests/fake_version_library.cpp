// A stand-in for libVLVersion.so, built in variants: complete, without one export, or with a
// manager that cannot be created. Calls go to the journal file named by $FAKE_VERSION_JOURNAL.
#include "VLVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A made-up address that is only compared, never dereferenced. It lets each call check that it was
// given the manager from CreateMgr.
VersionMgrRecord* const kManager = reinterpret_cast<VersionMgrRecord*>(0x5EED);

// The file is opened for appending and closed for each call, so every line is on disk when the
// call returns and calls stay in order. Without the variable nothing is recorded and the calls
// still work.
void note(const char* call, const char* detail = "") {
    const char* journal = std::getenv("FAKE_VERSION_JOURNAL");
    if (!journal) return;
    if (FILE* file = std::fopen(journal, "a")) {
        std::fprintf(file, "%s%s\n", call, detail);
        std::fclose(file);
    }
}

// 0 when the call came with the binding's manager and the application's names.
int answer(const char* call, VersionMgr mgr, const char* appName, const char* oemName) {
    // Noted before the checks, so a call with wrong arguments still shows in the journal.
    note(call);
    // Each kind of mistake has its own code: 21 for a foreign manager, 22 for wrong names. The
    // manager is checked first, so 21 wins when both are wrong. The names must not be null, as
    // strcmp reads them.
    if (mgr != kManager) return 21;
    if (std::strcmp(appName, "Scanner") != 0 || std::strcmp(oemName, "Vorla") != 0) return 22;
    return 0;
}

} // namespace

extern "C" {

VLVERSION_API int VLVersion_CreateMgr(VersionMgr* out) {
    note("CreateMgr");
#ifdef FAKE_VERSION_NO_MANAGER
    *out = nullptr;
    // This variant fails with a null manager, after the attempt has been noted.
    return 1;
#else
    *out = kManager;
    return 0;
#endif
}
VLVERSION_API int VLVersion_DestroyMgr(VersionMgr mgr) {
    // A wrong manager shows only in the journal, as "DestroyMgr of another manager"; the result is
    // 0 either way.
    note("DestroyMgr", mgr == kManager ? "" : " of another manager");
    return 0;
}
VLVERSION_API int VLVersion_GetServerConfig(VersionMgr, VersionServerConfig*) {
    return 0;
}
// The count is set to 7 even when the call is refused, and the entries pointer is left untouched,
// so a caller must not read entries from it.
VLVERSION_API int VLVersion_GetVersionList(VersionMgr mgr, const char* appName, const char* oemName,
                                           VersionEntry**, int* count) {
    *count = 7;
    return answer("GetVersionList", mgr, appName, oemName);
}
// Succeeds without setting either output, so the caller's own initial values remain.
VLVERSION_API int VLVersion_GetDriverVersionList(VersionMgr, const char*, VersionEntry**, int*) {
    return 0;
}
VLVERSION_API int VLVersion_ReleaseVersionList(VersionEntry*, int count) {
    // Accepts only the 7 given out by GetVersionList, which shows that the caller passed the count
    // back unchanged; anything else gives 23.
    return count == 7 ? 0 : 23;
}
VLVERSION_API int VLVersion_HttpDownload(VersionMgr mgr, const char*, const char*, VLHttpDownloadFunc,
                                         void*) {
    // This call carries no names, so the expected ones are filled in and only the manager can be
    // refused. Nothing is downloaded and the callback is never called.
    return answer("HttpDownload", mgr, "Scanner", "Vorla");
}
VLVERSION_API int VLVersion_BlackListCheck(VersionMgr, const char*, int*) {
    return 0;
}
// The names are checked; the three remaining texts are ignored and do not reach the journal.
VLVERSION_API int VLVersion_PostCrashInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                          const char*, const char*, const char*) {
    return answer("PostCrashInfo", mgr, appName, oemName);
}
VLVERSION_API int VLVersion_PostUserFeedback(VersionMgr mgr, const char* appName, const char* oemName,
                                             const char*, const char*, const char*) {
    return answer("PostUserFeedback", mgr, appName, oemName);
}
VLVERSION_API int VLVersion_PostUserOpenInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return answer("PostUserOpenInfo", mgr, appName, oemName);
}
VLVERSION_API int VLVersion_PostUserCloseInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return answer("PostUserCloseInfo", mgr, appName, oemName);
}
VLVERSION_API int VLVersion_PostUserLoginInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return answer("PostUserLoginInfo", mgr, appName, oemName);
}
VLVERSION_API int VLVersion_PostUserLogoutInfo(VersionMgr mgr, const char* appName, const char* oemName) {
    return answer("PostUserLogoutInfo", mgr, appName, oemName);
}
// The device reports from here on return 0 without a check or a journal line, so a test cannot see
// from the journal that they were made.
VLVERSION_API int VLVersion_PostDeviceOpenInfo(VersionMgr, const char*, const char*, const char*,
                                               const char*) {
    return 0;
}
VLVERSION_API int VLVersion_PostDeviceCloseInfo(VersionMgr, const char*, const char*, const char*,
                                                const char*) {
    return 0;
}
VLVERSION_API int VLVersion_PostDeviceClearRollerInfo(VersionMgr, const char*, const char*, const char*,
                                                      const char*) {
    return 0;
}
VLVERSION_API int VLVersion_PostDevicePaperJamInfo(VersionMgr, const char*, const char*, const char*,
                                                   const char*) {
    return 0;
}
VLVERSION_API int VLVersion_PostDeviceScanCountInfo(VersionMgr, const char*, const char*, const char*,
                                                    const char*, int) {
    return 0;
}
VLVERSION_API int VLVersion_PostDeviceHistroyCountInfo(VersionMgr, const char*, const char*, const char*,
                                                       const char*, int) {
    return 0;
}
VLVERSION_API int VLVersion_PostDeviceRollerCountInfo(VersionMgr, const char*, const char*, const char*,
                                                      const char*, int) {
    return 0;
}
#ifndef FAKE_VERSION_WITHOUT_LOCK_INFO
// Left out in one variant, so looking up this symbol fails there while the other exports are
// present.
VLVERSION_API int VLVersion_PostDeviceLockInfo(VersionMgr, const char*, const char*, const char*, const char*,
                                               int) {
    return 0;
}
#endif
VLVERSION_API int VLVersion_GetCurrVersion(const char* appName, const char* oemName, char* buf,
                                           unsigned bufLen) {
    if (bufLen < 8) return 1;
    std::strcpy(buf, "1.2.3.4");
    // There is no manager argument, so the known one is passed and only the names decide. The
    // buffer is already filled by then, even when the answer is 22.
    return answer("GetCurrVersion", kManager, appName, oemName);
}
// The result is the same for any two versions; the arguments are not read.
VLVERSION_API int VLVersion_CompareVersion(const char*, const char*, int* result) {
    *result = -1;
    return 0;
}

} // extern "C"
