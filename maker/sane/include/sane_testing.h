/* Test-only hooks of the simulated scanner. Programs never call these; tests use them to change
 * the device model from outside and to see what the callers asked of it.
 *
 * The hooks act on the model of this process; they answer 0 on success, 4 for an unknown
 * device or argument, 1 when the model is not running (no initialize / sane_vlsane_init_ex).
 */
#ifndef VL_SANE_TESTING_H
#define VL_SANE_TESTING_H

#include <stddef.h>
#include <stdint.h>

#include "sane_driver.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Connects (plug) or disconnects (unplug) the configured device of that name. The backend
 * face sees events 4 and 5; a running scan stops with event 0x1001. */
VLSANE_API int vlsane_test_plug(const char* deviceName);
VLSANE_API int vlsane_test_unplug(const char* deviceName);

/* The next `count` calls of an operation answer `status` instead of doing their work.
 * Operations are named as in the journal: "open_scanner" (no object), "open_scanner+object"
 * (the status together with an opened object), "startScan", "setOptionValue", "convertImage",
 * "getCustomData", "setCustomData", "sane_vlsane_open", "sane_vlsane_control_option",
 * "sane_vlsane_io_control"; an option or io-control code can be named alone, as in
 * "setOptionValue/0x8801" or "sane_vlsane_io_control/0xC0DE11A". For operations that answer no
 * status, any non-zero status makes them fail: "takeImage" (null), "imageParams" (false),
 * "copyTo" (StatusInvalid, nothing copied), "chunkAt" (null), "showSettingsUi" and "writeOptionString"
 * (false). "totalSize" answers `status` itself as the image's size (a size that does not match the
 * image's bytes). */
VLSANE_API int vlsane_test_set_status(const char* operation, int status, int count);

/* Fires an event now from the driver's thread: face 0 to the callbacks of the open scanner
 * objects (data source), face 1 to the backend callback with `text` as data (or a device record
 * of the first device for events 4 and 5). */
VLSANE_API int vlsane_test_fire_event(int face, int event, const char* text);

/* Waits until no scan, settings interface action, correction or queued event is pending and no
 * callback runs; 0 when idle, 8 when timeoutMs passed first. */
VLSANE_API int vlsane_test_wait_idle(int timeoutMs);

/* The journal of calls, one line per call: "name(arg=value, ...) -> result\n". Copies up to
 * size - 1 bytes and a zero into buffer (may be null) and answers the full length in bytes. */
VLSANE_API size_t vlsane_test_journal(char* buffer, size_t size);
VLSANE_API void vlsane_test_clear_journal(void);

/* Reads the mark of a generated page from the bytes of a BMP file (native image) or a file:
 * *page receives the 1-based page number, *side 0 front, 1 back. 0 when a mark was read,
 * 4 when the image carries none (blank pages and sample documents). */
VLSANE_API int vlsane_test_read_page_mark(const uint8_t* bmp, size_t length, int* page, int* side);

#ifdef __cplusplus
}

#include <string>

namespace vlsane {

// The whole journal of calls as one text.
inline std::string testJournal() {
    const size_t length = vlsane_test_journal(nullptr, 0);
    std::string text(length + 1, '\0');
    vlsane_test_journal(&text[0], text.size());
    text.resize(length);
    return text;
}

} // namespace vlsane
#endif

#endif /* VL_SANE_TESTING_H */
