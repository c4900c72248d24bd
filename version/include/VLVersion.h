// VLVersion: the version service client of the scanner suite, a plain C API.
//
// Ownership: a version list handed out by VLVersion_GetVersionList or
// VLVersion_GetDriverVersionList belongs to the caller, who returns it with
// VLVersion_ReleaseVersionList and the count that came with it. A manager lives from
// VLVersion_CreateMgr to VLVersion_DestroyMgr. Strings passed in stay the caller's; the
// library copies what it keeps.
//
// Every export answers an int result code shared with VLBase: 0 success, 1 failure (the
// request failed, the server's "code" was not 1, an empty list, a buffer too small, a switch
// that is off, a queue that refuses the record, a request cancelled), 3 invalid argument (a null
// handle, pointer or string, a zero length or count), 4 the download file cannot be created, 14
// (VL_SERVER_UNREACHABLE) the requests of the version lists, the black list and the records sent
// at once: the server could not be reached or gave no answer within the time limit.
#ifndef VLVERSION_H
#define VLVERSION_H

#include <stdint.h>

#if defined(VLVERSION_BUILDING)
#define VLVERSION_API __attribute__((visibility("default")))
#else
#define VLVERSION_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The manager: server switches, the queue of statistics records and its worker thread. */
typedef struct VersionMgrRecord* VersionMgr;

/* The server's switches; a switch is on when it is not 0. */
typedef struct VersionServerConfig {
    int32_t crashReport; /* "collapse_switch" */
    int32_t usageReport; /* "report_switch" */
    int32_t deviceInfo;  /* "device_info_switch" */
} VersionServerConfig;

/* One entry of a version list. Strings are never null (empty when the server gave none). */
#pragma pack(push, 4)
typedef struct VersionEntry {
    char* version; /* "v" */
    char* desc;    /* "desc" */
    char* bug;     /* "bug" */
    char* url;     /* "full": download address of the package */
    int64_t size;  /* "size": package size in bytes, 0 when unknown */
    char* md5;     /* "md5": MD5 of the package as the server gives it */
} VersionEntry;
#pragma pack(pop)

/* Download progress: total bytes expected (0 while unknown), bytes received so far, the
 * caller's parameter. Called on the downloading thread; a non-zero result aborts. */
typedef int (*VLHttpDownloadFunc)(int64_t total, int64_t now, void* param);

/* Ids of the records queued for the manager's worker. */
enum {
    VLVERSION_MSG_DEVICE_OPEN = 1,
    VLVERSION_MSG_DEVICE_CLOSE = 2,
    VLVERSION_MSG_DEVICE_SCANCOUNT = 3,
    VLVERSION_MSG_DEVICE_CLEARROLLER = 4,
    VLVERSION_MSG_DEVICE_HISTORYCOUNT = 5,
    VLVERSION_MSG_DEVICE_ROLLERCOUNT = 6,
    VLVERSION_MSG_DEVICE_PAPERJAM = 7,
    VLVERSION_MSG_USER_OPEN = 8,
    VLVERSION_MSG_USER_CLOSE = 9,
    VLVERSION_MSG_USER_LOGIN = 10,
    VLVERSION_MSG_USER_LOGOUT = 11,
    VLVERSION_MSG_DEVICE_LOCK = 12
};

/* ---- Manager ---- */

/* A new manager; its worker fetches the server's switches at once. */
VLVERSION_API int VLVersion_CreateMgr(VersionMgr* out);
/* Sends the records still queued, ends the worker and frees the manager. It takes three seconds at
 * most: a request still waiting for its answer then is ended and the records after it are dropped,
 * so that a server that does not answer cannot hold the caller, while one that answers slowly still
 * gets them. */
VLVERSION_API int VLVersion_DestroyMgr(VersionMgr mgr);
/* Ends, within a fraction of a second, every request of this manager that other threads have
 * under way (version lists, black list, records sent at once); they answer 1. Later requests and
 * the queued records are not affected. */
VLVERSION_API int VLVersion_CancelRequests(VersionMgr mgr);
/* The three switches as the server sent them (0, 0, 0 until then or when it could not be asked). */
VLVERSION_API int VLVersion_GetServerConfig(VersionMgr mgr, VersionServerConfig* out);

/* ---- Version lists, downloads, black list ---- */

/* 0 with a new list and its count; 14 when the server could not be reached; 1 when the request
 * failed otherwise or the list is empty. */
VLVERSION_API int VLVersion_GetVersionList(VersionMgr mgr, const char* appName, const char* oemName,
                                           VersionEntry** list, int* count);
VLVERSION_API int VLVersion_GetDriverVersionList(VersionMgr mgr, const char* devType, VersionEntry** list,
                                                 int* count);
VLVERSION_API int VLVersion_ReleaseVersionList(VersionEntry* list, int count);
/* 0 when the transfer completed; 4 when localPath cannot be created; 1 when the transfer failed,
 * was aborted by func (the partial file stays) or the server answered an HTTP error (no file). */
VLVERSION_API int VLVersion_HttpDownload(VersionMgr mgr, const char* url, const char* localPath,
                                         VLHttpDownloadFunc func, void* param);
/* 0 when the server answered "code" 1; *inList is 1 when the serial number is black-listed. */
VLVERSION_API int VLVersion_BlackListCheck(VersionMgr mgr, const char* sn, int* inList);

/* ---- Records sent at once: 0 only when the server answered "code" 1 ---- */

VLVERSION_API int VLVersion_PostInstallInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                            const char* desc);
VLVERSION_API int VLVersion_PostUninstallInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                              const char* desc);
/* 1 while the crash-report switch is off; else uploads the crash file, then sends the record. */
VLVERSION_API int VLVersion_PostCrashInfo(VersionMgr mgr, const char* appName, const char* oemName,
                                          const char* desc, const char* crashFilePath,
                                          const char* crashAddress);
VLVERSION_API int VLVersion_PostUserFeedback(VersionMgr mgr, const char* appName, const char* oemName,
                                             const char* desc, const char* content, const char* contact);

/* ---- Records queued for the worker: 0 when queued ---- */

/* 1 while the usage-report switch is off. */
VLVERSION_API int VLVersion_PostUserOpenInfo(VersionMgr mgr, const char* appName, const char* oemName);
VLVERSION_API int VLVersion_PostUserCloseInfo(VersionMgr mgr, const char* appName, const char* oemName);
VLVERSION_API int VLVersion_PostUserLoginInfo(VersionMgr mgr, const char* appName, const char* oemName);
VLVERSION_API int VLVersion_PostUserLogoutInfo(VersionMgr mgr, const char* appName, const char* oemName);

/* 1 while the device-information switch is off or sn is empty. */
VLVERSION_API int VLVersion_PostDeviceOpenInfo(VersionMgr mgr, const char* devName, const char* sn,
                                               const char* devType, const char* fw);
VLVERSION_API int VLVersion_PostDeviceCloseInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                const char* devType, const char* fw);
VLVERSION_API int VLVersion_PostDeviceClearRollerInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                      const char* devType, const char* fw);
VLVERSION_API int VLVersion_PostDevicePaperJamInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                   const char* devType, const char* fw);
VLVERSION_API int VLVersion_PostDeviceScanCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                    const char* devType, const char* fw, int count);
VLVERSION_API int VLVersion_PostDeviceHistroyCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                       const char* devType, const char* fw, int count);
VLVERSION_API int VLVersion_PostDeviceRollerCountInfo(VersionMgr mgr, const char* devName, const char* sn,
                                                      const char* devType, const char* fw, int count);
/* Needs no switch and accepts an empty sn. */
VLVERSION_API int VLVersion_PostDeviceLockInfo(VersionMgr mgr, const char* devName, const char* sn,
                                               const char* devType, const char* fw, int lock);

/* ---- Installed application ---- */

/* The installed version ("0.0.0.0" when none); 1 when it does not fit in buf with its terminator. */
VLVERSION_API int VLVersion_GetCurrVersion(const char* appName, const char* oemName, char* buf,
                                           unsigned bufLen);
/* *result is -1, 0 or 1 as version1 is older than, the same as or newer than version2. */
VLVERSION_API int VLVersion_CompareVersion(const char* version1, const char* version2, int* result);
/* *running is 1 when the installed application runs. */
VLVERSION_API int VLVersion_GetAppStatus(const char* appName, const char* oemName, int* running);
/* Starts the installed application detached; 0 also when nothing is installed. */
VLVERSION_API int VLVersion_RunApp(const char* appName, const char* oemName);
/* The program file the installation registered for the application (empty when none is registered,
   whether or not the file exists); 1 when it does not fit in buf with its terminator. The two calls
   above watch and start this file. */
VLVERSION_API int VLVersion_GetAppPath(const char* appName, const char* oemName, char* buf, unsigned bufLen);

#ifdef __cplusplus
}
#endif

#endif /* VLVERSION_H */
