/* The scanner driver as the maintenance tool sees it: six backend functions, device events
 * and io-control codes.
 *
 * Ownership: a device handle from sane_vlsane_open belongs to the caller until
 * sane_vlsane_close. Event data is the driver's: a device record and a status text are valid
 * only during the callback; the text of VLSANE_EVENT_SCAN_FINISHED stays valid until
 * sane_vlsane_exit. Texts are UTF-8 (the local code page here). Statuses: 0 success,
 * 1 not supported, 10 buffer too small (the needed length was stored), 275 the device is held
 * by another process (open only), anything else failure.
 */
#ifndef VL_SANE_BACKEND_H
#define VL_SANE_BACKEND_H

#include <stdint.h>

#include "sane_driver.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vlsane_device_opaque* vlsane_handle;

/* Event callback: (reserved, event, data, reserved, param); the answer is ignored. Called on
 * the driver's own thread. */
typedef int (*vlsane_event_callback)(intptr_t reserved1, int event, void* data, intptr_t reserved2,
                                     void* param);

enum {
    VLSANE_STATUS_GOOD = 0,
    VLSANE_STATUS_UNSUPPORTED = 1,
    VLSANE_STATUS_INVALID = 4,
    VLSANE_STATUS_IO_ERROR = 9,
    VLSANE_STATUS_BUFFER_TOO_SMALL = 10,
    VLSANE_STATUS_ACCESS_DENIED = 11,
    VLSANE_STATUS_OPENED_BY_OTHER = 275
};

enum {
    VLSANE_EVENT_DEVICE_ARRIVED = 4, /* data: vlsane_device_record* */
    VLSANE_EVENT_DEVICE_LEFT = 5,    /* data: vlsane_device_record* */
    VLSANE_EVENT_STATUS_TEXT = 6,    /* data: zero-terminated progress text */
    VLSANE_EVENT_SCAN_FINISHED = 12  /* data: zero-terminated end text, see below */
};

/* End texts of VLSANE_EVENT_SCAN_FINISHED (UTF-8): the distortion test-sheet scan ended, the
 * flat-field correction ended; any other text is a message (an error), among them
 * VLSANE_TEXT_DEVICE_LEFT: the device left before the operation ended ("the device was
 * disconnected; the operation did not finish"). */
#define VLSANE_TEXT_TEST_SCAN_DONE "\xe6\x89\xab\xe6\x8f\x8f\xe5\xae\x8c\xe6\x88\x90"
#define VLSANE_TEXT_FLAT_CORRECTION_DONE                                                                     \
    "\xe8\x87\xaa\xe5\x8a\xa8\xe5\xb9\xb3\xe5\x9c\xba\xe6\xa0\xa1\xe6\xad\xa3\xe7\xbb\x93\xe6\x9d\x9f"
#define VLSANE_TEXT_DEVICE_LEFT                                                                              \
    "\xe8\xae\xbe\xe5\xa4\x87\xe5\xb7\xb2\xe6\x96\xad\xe5\xbc\x80\xef\xbc\x8c\xe6\x93\x8d\xe4\xbd\x9c\xe6"   \
    "\x9c\xaa\xe5\xae\x8c\xe6\x88\x90"

/* Device record of events 4 and 5: the name first; `opened` (byte offset 32 in 64-bit builds)
 * is 1 when the device arrives while this process has it open (it was reconnected). */
typedef struct vlsane_device_record {
    const char* name;
    const char* vendor;
    const char* model;
    const char* type;
    int32_t opened;
} vlsane_device_record;

/* io-control codes. Data and length as listed; integers are 32-bit. The firmware write fails (9),
 * the device keeping its firmware, when the device leaves before the write has ended. */
#define VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT 0xC0DE11Au    /* no data, length 0 */
#define VLSANE_IO_CTRL_UPGRADE_FIRMWARE 0xC0DE12Bu      /* data: file path; blocks until written */
#define VLSANE_IO_CTRL_GET_SCAN_COUNT 0xC0DE12Cu        /* int32 out, length 4 */
#define VLSANE_IO_CTRL_GET_ROLLER_COUNT 0xC0DE12Eu      /* int32 out, length 4 */
#define VLSANE_IO_CTRL_GET_SPEED_MODE 0xC0DE135u        /* int32 out, length 4 */
#define VLSANE_IO_CTRL_START_TEST_SCAN 0xC0DE138u       /* int32 1, length 4; ends with event 12 */
#define VLSANE_IO_CTRL_GET_DISTORTION_RESULT 0xC0DE139u /* 60-byte record out: doubles at 0, 8, 16 */
#define VLSANE_IO_CTRL_SET_DISTORTION 0xC0DE13Au        /* float in, length 4 */
#define VLSANE_IO_CTRL_GET_DISTORTION 0xC0DE13Bu        /* float out, length 4 */
#define VLSANE_IO_CTRL_START_FLAT_CORRECTION 0xC0DE13Du /* int32 colour correction, length 4 */
#define VLSANE_IO_CTRL_SET_COLOR_MODE 0xC0DE13Eu        /* UTF-8 option text, its byte length */
#define VLSANE_IO_CTRL_SET_RESOLUTION 0xC0DE13Fu        /* int32 dpi, length 4 */
#define VLSANE_IO_CTRL_GET_DEVICE_ID 0xC0DE141u         /* uint32 out, length 4 */
#define VLSANE_IO_CTRL_GET_SERIAL_NUMBER 0xC0DE143u     /* text out; null data asks the length */
#define VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER 0xC0DE144u   /* text out; null data asks the length */

/* Colour-mode texts of VLSANE_IO_CTRL_SET_COLOR_MODE: 24-bit colour, 256-level grey. */
#define VLSANE_TEXT_COLOR_MODE_COLOR "24\xe4\xbd\x8d\xe5\xbd\xa9\xe8\x89\xb2"
#define VLSANE_TEXT_COLOR_MODE_GRAY "256\xe7\xba\xa7\xe7\x81\xb0\xe5\xba\xa6"

/* Firmware file of VLSANE_IO_CTRL_UPGRADE_FIRMWARE: any file (a zip is fine) that holds, within
 * its first 64 KiB, the marker text "VLSANE-FIRMWARE:" followed by the ten-character firmware
 * number; without a marker the file's name without folder and extension is taken when it is a
 * ten-character firmware number. Anything else is refused with VLSANE_STATUS_IO_ERROR. */
#define VLSANE_FIRMWARE_MARKER "VLSANE-FIRMWARE:"

/* Option actions of sane_vlsane_control_option. */
enum { VLSANE_ACTION_GET_VALUE = 0, VLSANE_ACTION_SET_VALUE = 1 };

/* Starts the driver for this face: *version (may be null) receives the driver's version as
 * major << 24 | minor << 16 | build. From then on every present device, and every device that
 * arrives or leaves later, is reported with events 4 and 5 on the driver's thread. 0 ready. */
VLSANE_API int sane_vlsane_init_ex(int* version, vlsane_event_callback callback, void* param);
/* Opens the device of that name. 0 with *handle set; 275 when another process holds it;
 * 4 for an unknown or off-line device. */
VLSANE_API int sane_vlsane_open(const char* name, vlsane_handle* handle);
/* Reads (action 0) or writes (action 1) one option. Values: Bool and Int32 options as int32,
 * float options as float, string options as a buffer of at least 256 bytes that receives the
 * text cut to 255 bytes and a zero (or holds the text to write). *info (may be null) is set
 * to 0. Statuses as above (1 for an unknown option). */
VLSANE_API int sane_vlsane_control_option(vlsane_handle handle, int option, int action, void* value,
                                          int* info);
/* One io-control call; see the codes above. */
VLSANE_API int sane_vlsane_io_control(vlsane_handle handle, unsigned code, void* data, unsigned* length);
VLSANE_API void sane_vlsane_close(vlsane_handle handle);
/* Stops this face: when it returns no callback of this face runs, and device handles that
 * are still open are closed. */
VLSANE_API void sane_vlsane_exit(void);

#ifdef __cplusplus
}
#endif

#endif /* VL_SANE_BACKEND_H */
