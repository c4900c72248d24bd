/* VLTwainUser: the application side of TWAIN for the scanning application, a plain C API.
 *
 * Ownership: a connection handle (VLTwainDSM) belongs to the caller from VLTwain_CreateDSM until
 * VLTwain_DestroyDSM; a source handle (VLTwainDS) from a successful open until VLTwain_CloseDS.
 * An export writes its out-parameter only when it answers 0. The image handed to the image
 * callback is lent for the duration of the call only; a receiver that keeps the page copies it.
 *
 * Threads: connections, opens, enables and closes belong to the thread of the hooked window. Each
 * open source has one transfer thread of the library, on which both callbacks run. A callback may
 * call VLTwain_DisableDS for its own source; VLTwain_CloseDS waits for the transfer thread and is
 * refused on it.
 *
 * Results: 0 success; 1 failure; 3 invalid argument; 7 the source-list dialog failed; and the
 * VLTWAIN_ERR_* codes below. Strings are bytes in the local code page (UTF-8 here). */
#ifndef VLTWAINUSER_H
#define VLTWAINUSER_H

#include "VLBase.h"

#include <stdint.h>

#if defined(VLTWAINUSER_BUILDING)
#define VLTWAINUSER_API __attribute__((visibility("default")))
#else
#define VLTWAINUSER_API
#endif

#ifdef __cplusplus
class VLWindow;
extern "C" {
#else
typedef struct VLWindow VLWindow;
#endif

/* A TWAIN operation answered anything but success. */
#define VLTWAIN_ERR_FAIL 0x1001
/* No source was chosen in a selection dialog. */
#define VLTWAIN_ERR_CANCELUI 0x1002
/* The source reported that its device is not on line. */
#define VLTWAIN_ERR_DEVICEOFFLINE 0x1003
/* A scan could not start: the device is held by another program (condition TWCC_MAXCONNECTIONS). */
#define VLTWAIN_ERR_DEVICEBUSY 0x1004
/* A scan could not start: no paper in the feeder (condition TWCC_NOMEDIA). */
#define VLTWAIN_ERR_NOPAPER 0x1005
/* A scan could not start: the source is enabled already, its settings window open (condition
 * TWCC_SEQERROR to the enable). */
#define VLTWAIN_ERR_SETTINGSOPEN 0x1006

/* Events of VLTwainDSEventFunc: transfers start; no transfer is pending any more. */
#define VLTWAIN_DSEVENT_WORKING 1
#define VLTWAIN_DSEVENT_FINISH 2
/* Between those two: a page the source had ready could not be transferred (its image information,
 * its native transfer or its image failed); the batch goes on with the next page. */
#define VLTWAIN_DSEVENT_PAGELOST 3
/* Just before VLTWAIN_DSEVENT_FINISH, when the device stopped the batch: a paper jam, a double feed,
 * or the device went off line (it was disconnected). A batch that simply ran out of pages has none. */
#define VLTWAIN_DSEVENT_PAPERJAM 4
#define VLTWAIN_DSEVENT_DOUBLEFEED 5
#define VLTWAIN_DSEVENT_DEVICELOST 6

typedef struct VLTwainDSMRecord* VLTwainDSM; /* one connection to the Data Source Manager */
typedef struct VLTwainDSRecord* VLTwainDS;   /* one open data source */

typedef void (*VLTwainDSEventFunc)(VLTwainDS ds, unsigned int event, void* param);
typedef void (*VLTwainDSImageFunc)(VLTwainDS ds, VLImage image, void* param);

/* Device information read from an open source's custom capabilities (1072 bytes). Texts are
 * zero-terminated; a field whose capability is refused stays zero. */
typedef struct VLTwainDeviceCustomInfo {
    int32_t intCap8852;
    int32_t intCap8853;
    char serialNumber[32];
    char strCap8855[32];
    char strCap8857[32];
    char strCap8858[32];
    char strCap8859[32];
    char driverVersion[32];
    char vendor[128];
    char copyright[64];
    char companyWebsite[128];
    char companyTelephone[32];
    char companyAddress[256];
    char companyGps[256];
    int32_t rollerCount;
    int32_t intCap8849;
} VLTwainDeviceCustomInfo;

/* ---- Connection (Data Source Manager) ---- */

/* Loads the manager (libtwaindsm.so beside this library, or the file $VL_TWAIN_DSM_LIBRARY names),
 * opens it on the window, hooks the window's procedure and lists the maker's sources. 1 when the
 * manager cannot be loaded or the window has a connection already; 0x1001 when the manager refuses. */
VLTWAINUSER_API int VLTwain_CreateDSM(VLWindow* window, VLTwainDSM* out);
/* 1 while a source of the connection is open (nothing changes). */
VLTWAINUSER_API int VLTwain_DestroyDSM(VLTwainDSM dsm);
VLTWAINUSER_API int VLTwain_GetDSCount(VLTwainDSM dsm, unsigned int* count);
/* 3 for an index out of range; 1 (buffer untouched) when the name and its terminator do not fit. */
VLTWAINUSER_API int VLTwain_GetDSNameWithIndex(VLTwainDSM dsm, unsigned int index, char* buf,
                                               unsigned int bufLen);
VLTWAINUSER_API int VLTwain_GetDSName(VLTwainDS ds, char* buf, unsigned int bufLen);

/* ---- Opening, scanning, closing ---- */

/* 3 for an index out of range; 0x1001 when the source refuses to open. */
VLTWAINUSER_API int VLTwain_OpenDS(VLTwainDSM dsm, unsigned int index, VLTwainDS* out);
/* Opens the source remembered in [twain] source of config.ini, else the first; 1 when none is listed. */
VLTWAINUSER_API int VLTwain_OpenDefaultDS(VLTwainDSM dsm, VLTwainDS* out);
/* Opens the source chosen in the manager's own selection; 0x1002 when none was chosen. */
VLTWAINUSER_API int VLTwain_OpenSelectedDS(VLTwainDSM dsm, VLTwainDS* out);
/* Opens the source chosen in the maker's source-list dialog; 0x1002 when none was chosen, 7 when
 * the dialog cannot run. */
VLTWAINUSER_API int VLTwain_OpenSelectedDSEx(VLTwainDSM dsm, VLTwainDS* out);
/* Stops the transfer thread, disables and closes the source and frees the handle. 1, with nothing
 * done, when called on the source's own transfer thread. */
VLTWAINUSER_API int VLTwain_CloseDS(VLTwainDS ds);
/* When the source refuses: 0x1003 off line, 0x1004 busy, 0x1005 no paper, 0x1001 for any other reason;
 * the callbacks are kept only on success. */
VLTWAINUSER_API int VLTwain_EnableDS(VLTwainDS ds, int showUI, VLWindow* parent, VLTwainDSEventFunc eventFunc,
                                     void* eventParam, VLTwainDSImageFunc imageFunc, void* imageParam);
/* One page without the source's interface; the transfer count is put back by the next disable,
 * or at once when the enable fails. 1 for an unreadable transfer count; a refusal answers as
 * VLTwain_EnableDS does. */
VLTWAINUSER_API int VLTwain_EnableDSWithSingleScan(VLTwainDS ds, VLWindow* parent,
                                                   VLTwainDSEventFunc eventFunc, void* eventParam,
                                                   VLTwainDSImageFunc imageFunc, void* imageParam);
/* The source's settings interface alone; 0x1003 for a device off line, 0x1001 for other refusals. */
VLTWAINUSER_API int VLTwain_EnableDSUIOnly(VLTwainDS ds, VLWindow* parent, VLTwainDSEventFunc eventFunc,
                                           void* eventParam);
/* Waits for nothing; may be called from the source's own callbacks. */
VLTWAINUSER_API int VLTwain_DisableDS(VLTwainDS ds);

/* ---- Device information and service capabilities ---- */

/* 1 when the answer is no text; 3 when the name does not fit; 0x1001 when refused. */
VLTWAINUSER_API int VLTwain_GetDSDeviceName(VLTwainDS ds, char* buf, unsigned int bufLen);
/* Zeroes the record, then fills every field its source answers; 0 also when all are refused. */
VLTWAINUSER_API int VLTwain_GetDSDeviceCustomInfo(VLTwainDS ds, VLTwainDeviceCustomInfo* info);
/* 3 for a null string or one longer than 33 characters; 0x1001 when the source refuses the pair. */
VLTWAINUSER_API int VLTwain_LoginDS(VLTwainDS ds, const char* user, const char* password);
VLTWAINUSER_API int VLTwain_LogoutDS(VLTwainDS ds);
VLTWAINUSER_API int VLTwain_ClearDSRollerCount(VLTwainDS ds);
/* Has the driver write its log into the file; 3 for a path of 256 characters or more. */
VLTWAINUSER_API int VLTwain_GetDSDriverLog(VLTwainDS ds, const char* filePath);
VLTWAINUSER_API int VLTwain_GetDSDeviceLog(VLTwainDS ds, const char* filePath);
VLTWAINUSER_API int VLTwain_ClearDSDriverLog(VLTwainDS ds);
VLTWAINUSER_API int VLTwain_ClearDSDeviceLog(VLTwainDS ds);

#ifdef __cplusplus
}
#endif

#endif /* VLTWAINUSER_H */
