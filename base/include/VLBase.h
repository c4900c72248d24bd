// VLBase: the base library of the scanner suite, a plain C API.
//
// Ownership: a handle that an export hands out through its final out-parameter belongs to the
// caller, who releases it with the matching Destroy or Close export; an export writes that
// out-parameter only when it answers VL_OK. A handle passed into a call stays the caller's.
// Every export answers one of the result codes below; a null pointer where a value is required
// answers VL_INVALID_ARG. Strings are bytes in the local code page, which is UTF-8 here.
#ifndef VLBASE_H
#define VLBASE_H

#include <stddef.h>
#include <stdint.h>

#if defined(VLBASE_BUILDING)
#define VLBASE_API __attribute__((visibility("default")))
#else
#define VLBASE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes shared by the suite's libraries ---- */

enum {
    VL_OK = 0,
    VL_FAILURE = 1,
    VL_OUT_OF_MEMORY = 2,
    VL_INVALID_ARG = 3,
    VL_ACCESS_DENIED = 4,
    VL_INVALID_DATA = 5,
    VL_NOT_IMPLEMENTED = 6,
    VL_TIMEOUT = 8,
    VL_FILE_NOT_EXIST = 9,
    VL_LIBRARY_LOAD_FAILED = 10,
    VL_FILE_DATA_ERROR = 11
};

/* ---- Images (record, creation, conversion, transforms, DIBs and bitmaps) ---- */

/* ---- Info logger, log files and console ---- */

/* ---- Ini profiles ---- */

/* ---- Program folders and file names ---- */

/* ---- Threads, locks, events and message pump ---- */

/* ---- Named pipes ---- */

/* ---- Buffers, Base64, MD5 and DES ---- */

/* ---- Dynamic libraries, crash dumps and timing ---- */

#ifdef __cplusplus
}
#endif

#endif /* VLBASE_H */
