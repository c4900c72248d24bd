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
    VL_FILE_DATA_ERROR = 11,
    VL_DISK_FULL = 12,         /* no space left on the disk, or the user's quota used up */
    VL_NAME_TOO_LONG = 13,     /* a file or folder name longer than the file system allows */
    VL_SERVER_UNREACHABLE = 14 /* a server could not be reached or did not answer within the time limit */
};

/* ---- Images (record, creation, conversion, transforms, DIBs and bitmaps) ---- */

/* An image: pixels of one type, a row order, a region of interest (ROI) and a resolution.
 * The caller owns every image an export hands out and destroys it with VLBase_DestroyImage.
 * A failed creating export never hands out an image and leaves its out-parameter untouched. */
typedef struct VLImageRecord* VLImage;

/* A device-independent bitmap section (the library's stand-in for a GDI bitmap handle). The
 * section that VLBase_GetHBITMAPOfImage hands out stays the image's and lives as long as it. */
typedef struct VLBitmapRecord* VLBitmap;

/* Pixel types. Black-and-white packs 8 pixels a byte, leftmost in bit 7, a set bit is white. */
enum {
    VLBASE_IMGTYPE_BINARY = 1, /* 1 bit */
    VLBASE_IMGTYPE_GRAY = 2,   /* 8 bits */
    VLBASE_IMGTYPE_BGR = 3,    /* 24 bits: blue, green, red */
    VLBASE_IMGTYPE_RGB = 4,    /* 24 bits: red, green, blue */
    VLBASE_IMGTYPE_BGRA = 5,   /* 32 bits: blue, green, red, alpha */
    VLBASE_IMGTYPE_RGBA = 6    /* 32 bits: red, green, blue, alpha */
};

/* Row orders: top-down (memory row 0 is the top picture row) or bottom-up. */
enum { VLBASE_IMGORIGIN_TOP = 1, VLBASE_IMGORIGIN_BOTTOM = 2 };

typedef struct VLImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t type;
    uint32_t widthStep; /* bytes from one memory row to the next */
    uint32_t origin;
} VLImageInfo;

/* Region of an image; right and bottom are exclusive, rows count from the top of the picture. */
typedef struct VLImageRoi {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
} VLImageRoi;

/* New image whose pixels are zero (the 32-bit types opaque black: alpha 255).
 * Rows are padded to 4 bytes. 3 for a zero size, a bad type or origin; 2 when memory is short or the
 * pixels would exceed 4 GiB. */
VLBASE_API int VLBase_CreateImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin,
                                  VLImage* out);
/* Image over the caller's pixels, neither copied nor freed; the memory must outlive the image.
 * 3 for a bad info (zero size, bad type or origin, widthStep too small, pixels beyond 4 GiB). */
VLBASE_API int VLBase_CreateImageWithData(uint8_t* data, const VLImageInfo* info, VLImage* out);
/* New image holding a copy of the caller's pixels (roi or all), converted to type and origin
 * (0 keeps the info's). The caller's memory is only read. */
VLBASE_API int VLBase_CreateImageFromData(const uint8_t* data, const VLImageInfo* info, const VLImageRoi* roi,
                                          uint32_t type, uint32_t origin, VLImage* out);
/* New image of the size of src's ROI holding its pixels converted to type and origin (0 keeps
 * src's), with src's resolution. */
VLBASE_API int VLBase_CloneImage(VLImage src, uint32_t type, uint32_t origin, VLImage* out);
/* Copies src's ROI into dst's ROI with conversion; 3 for the same image, 5 for ROIs of other sizes.
 * Conversions keep the picture upright whatever the two origins. Grey from colour is
 * (76 R + 150 G + 30 B) >> 8; black-and-white takes grey 128 and above as white. Alpha travels
 * between the 32-bit types; a 32-bit destination of another type keeps its own alpha. */
VLBASE_API int VLBase_CopyImage(VLImage src, VLImage dst);
/* Decodes a packed DIB held in a global memory block (vl::gmem handle), which stays the caller's.
 * type 0 derives the type from the picture; origin 0 means top-down. 1 for a block that cannot be
 * decoded (malformed or truncated), 3 for a roi outside the picture. */
VLBASE_API int VLBase_CreateImageFromDIB(void* dib, const VLImageRoi* roi, uint32_t type, uint32_t origin,
                                         VLImage* out);
/* Copies a bitmap section, which stays the caller's; type 0 derives the type from the section.
 * origin must be 1 or 2 (3 otherwise); 5 for a bitmap that is not a DIB section. */
VLBASE_API int VLBase_CreateImageFromHBITMAP(VLBitmap bitmap, const VLImageRoi* roi, uint32_t type,
                                             uint32_t origin, VLImage* out);
/* Frees the image and the pixels it owns; pixels over the caller's memory are left alone. */
VLBASE_API int VLBase_DestroyImage(VLImage image);
VLBASE_API int VLBase_GetImageInfo(VLImage image, VLImageInfo* out);
/* First byte of the pixel memory: memory row 0, which is the bottom row of a bottom-up image. */
VLBASE_API int VLBase_GetImageData(VLImage image, uint8_t** data);
/* The image's bitmap section; null for RGB, RGBA and images over the caller's memory. */
VLBASE_API int VLBase_GetHBITMAPOfImage(VLImage image, VLBitmap* out);
VLBASE_API int VLBase_GetImageDpi(VLImage image, uint32_t* xDpi, uint32_t* yDpi);
VLBASE_API int VLBase_SetImageDpi(VLImage image, uint32_t xDpi, uint32_t yDpi);
VLBASE_API int VLBase_GetImageROI(VLImage image, VLImageRoi* out);
/* 3 for an empty ROI or one beyond the image; the old ROI stays then. */
VLBASE_API int VLBase_SetImageROI(VLImage image, const VLImageRoi* roi);
VLBASE_API int VLBase_ResetImageROI(VLImage image);
/* Not implemented: always 6 (VL_NOT_IMPLEMENTED), whatever the arguments; out is never written. */
VLBASE_API int VLBase_CreateHBITMAPFromImage(VLImage image, VLBitmap* out);
/* Not implemented: always 6 (VL_NOT_IMPLEMENTED), whatever the arguments; out is never written. */
VLBASE_API int VLBase_CreateDIBFromImage(VLImage image, void** out);

/* Transforms of src's ROI. Flip, Mirror, Rotate180, Grayscale and ReverseImage work in place when dst
 * is null or src; the quarter turns need a distinct dst (3) whose ROI has the swapped size. A dst of
 * another type or ROI size gives 5. Nothing outside the target ROI changes. */
VLBASE_API int VLBase_ImageFlip(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageMirror(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotate180(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateLeft(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateRight(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateLeftMirror(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateRightMirror(VLImage src, VLImage dst);
/* Grey value (76 R + 150 G + 30 B) >> 8 into the colour bytes; the type never changes. */
VLBASE_API int VLBase_ImageGrayscale(VLImage src, VLImage dst);
/* Every byte of the ROI's pixels (alpha included) or every bit of a black-and-white ROI inverted. */
VLBASE_API int VLBase_ReverseImage(VLImage src, VLImage dst);

/* ---- Info logger, log files and console ---- */

/* Levels of VLBase_WriteInfo; the [info] "type" key of config.ini is a mask of them. */
enum {
    VLBASE_INFOTYPE_FATAL = 1,
    VLBASE_INFOTYPE_ERROR = 2,
    VLBASE_INFOTYPE_WARNING = 4,
    VLBASE_INFOTYPE_DESC = 8,
    VLBASE_INFOTYPE_DEBUG = 16
};

typedef struct VLLogRecord* VLLog;         /* a log file opened for appending */
typedef struct VLConsoleRecord* VLConsole; /* the process's console output */

/* Writes one prefixed line to the program's daily log file (and console). The message is cut to
   1023 bytes. 1: no logger, logger disabled or level outside the [info] mask; 3: level not one of
   the five or empty message. */
VLBASE_API int VLBase_WriteInfo(unsigned int level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/* Closes the logger's outputs; 1 when already disabled. */
VLBASE_API int VLBase_DisableInfo(void);
/* Reads the [info] settings again and reopens the outputs; 1 when already enabled. */
VLBASE_API int VLBase_EnableInfo(void);

/* Opens (creating) a file for appending lines; 4 when it cannot be opened. */
VLBASE_API int VLBase_OpenLog(const char* path, VLLog* log);
VLBASE_API int VLBase_CloseLog(VLLog log);
/* Appends the line and CR LF, then flushes; 3 for an empty line. */
VLBASE_API int VLBase_WriteLog(VLLog log, const char* line);
VLBASE_API int VLBase_GetLogFileSize(VLLog log, int64_t* size);

VLBASE_API int VLBase_OpenConsole(VLConsole* console);
VLBASE_API int VLBase_CloseConsole(VLConsole console);
/* Writes the text and CR LF to standard output; 3 for an empty text. */
VLBASE_API int VLBase_WriteConsole(VLConsole console, const char* text);

/* ---- Ini profiles ---- */

/* Section lines are "[name]" matched byte for byte, keys case-sensitively, first match wins.
   Lookups answer 9 (file missing) or 4 (file unreadable) with the default; every change rewrites
   the whole file atomically, and answers 4 when the file cannot be read or written. */
VLBASE_API int VLBase_GetProfileInt(const char* file, const char* section, const char* key, int defaultValue,
                                    int* value);
/* The value (or default) is cut to fit the buffer with its terminator; 3 for a length of 0. */
VLBASE_API int VLBase_GetProfileString(const char* file, const char* section, const char* key,
                                       const char* defaultValue, char* buffer, unsigned int length);
VLBASE_API int VLBase_SetProfileInt(const char* file, const char* section, const char* key, int value);
VLBASE_API int VLBase_SetProfileString(const char* file, const char* section, const char* key,
                                       const char* value);
VLBASE_API int VLBase_RemoveProfileConfig(const char* file, const char* section, const char* key);
VLBASE_API int VLBase_RemoveProfileSection(const char* file, const char* section);
VLBASE_API int VLBase_RenameProfileSection(const char* file, const char* oldSection, const char* newSection);
/* 0 when the key exists in the section, 1 when not (also for a missing or unreadable file). */
VLBASE_API int VLBase_SearchProfileConfig(const char* file, const char* section, const char* key);

/* ---- Program folders and file names ---- */

/* Results go into buffer/length; a result that does not fit with its terminator is not written and
   answers 1. Folder results end in '/'. */
VLBASE_API int VLBase_GetConfigPath(char* buffer, unsigned int length);
VLBASE_API int VLBase_GetLogFilePath(char* buffer, unsigned int length);
VLBASE_API int VLBase_GetDocumentsPath(char* buffer, unsigned int length);
VLBASE_API int VLBase_GetTmpPath(char* buffer, unsigned int length);
VLBASE_API int VLBase_GetCurrentDir(char* buffer, unsigned int length);
VLBASE_API int VLBase_SetCurrentDir(const char* path);
/* Full path of the module holding the address; null or an address in no module: the program. */
VLBASE_API int VLBase_GetModuleName(const void* address, char* buffer, unsigned int length);
VLBASE_API int VLBase_GetProcessName(char* buffer, unsigned int length);
/* A new GUID as 32 lower-case hexadecimal digits; the buffer needs 33 bytes. */
VLBASE_API int VLBase_GetUuid(char* buffer, unsigned int length);
/* Temporary folder, new GUID text and, for a non-empty suffix, "." and the suffix; nothing created. */
VLBASE_API int VLBase_GetTmpFileName(const char* suffix, char* buffer, unsigned int length);
VLBASE_API int VLBase_GetFileName(const char* path, char* buffer, unsigned int length);
VLBASE_API int VLBase_GetFilePath(const char* path, char* buffer, unsigned int length);
VLBASE_API int VLBase_GetFilePrefix(const char* path, char* buffer, unsigned int length);
VLBASE_API int VLBase_GetFileSuffix(const char* path, char* buffer, unsigned int length);
VLBASE_API int VLBase_StandardiseFileName(const char* path, char* buffer, unsigned int length);
/* Creates the folder and every missing folder above it; 0 also when it exists, 4 otherwise. */
VLBASE_API int VLBase_CreateDir(const char* path);
VLBASE_API int VLBase_DeleteDir(const char* path);
VLBASE_API int VLBase_DeleteFile(const char* path);

/* ---- Threads, locks, events and message pump ---- */

/* A joinable thread; the handle is also passed to the thread function. */
typedef struct VLThreadRecord* VLThread;
typedef void (*VLThreadFunc)(VLThread thread, void* param);

/* A lock that its owning thread may enter again; each Enter needs its Leave. */
typedef struct VLLockRecord* VLLock;

/* An unnamed event, manual-reset or auto-reset as created. */
typedef struct VLEventRecord* VLEvent;

/* A pump message. Id 0 is the quit message and cannot be posted. Once a post has answered VL_OK,
 * the data belongs to the receiver; the pump never frees it. */
typedef struct VLMsg {
    uint32_t id;
    void* data;
} VLMsg;

/* A thread-safe first-in first-out message queue that one thread drains. */
typedef struct VLMsgPumpRecord* VLMsgPump;

/* Called on the pump's thread without the pump's lock held; msg is valid during the call only. */
typedef void (*VLMsgPumpFunc)(VLMsgPump pump, const VLMsg* msg, void* param);

/* Starts func(thread, param) on a new thread. VL_FAILURE when the system cannot start it. */
VLBASE_API int VLBase_OpenThread(VLThreadFunc func, void* param, VLThread* out);
/* Waits without limit for the thread to end, then frees the handle. VL_FAILURE, with nothing
 * done, when called on the thread itself. */
VLBASE_API int VLBase_CloseThread(VLThread thread);

VLBASE_API int VLBase_CreateLock(VLLock* out);
/* Must not be called while a thread holds or waits for the lock. */
VLBASE_API int VLBase_DestroyLock(VLLock lock);
VLBASE_API int VLBase_EnterLock(VLLock lock);
/* VL_FAILURE when the calling thread does not hold the lock. */
VLBASE_API int VLBase_LeaveLock(VLLock lock);

/* VL_OUT_OF_MEMORY, with no handle written, when the event cannot be created. */
VLBASE_API int VLBase_CreateEvent(int manualReset, int initialState, VLEvent* out);
VLBASE_API int VLBase_DestroyEvent(VLEvent event);
VLBASE_API int VLBase_SetEvent(VLEvent event);
VLBASE_API int VLBase_ResetEvent(VLEvent event);
/* Waits without limit; VL_OK when signalled. An auto-reset event is cleared by the wait. */
VLBASE_API int VLBase_WaitEvent(VLEvent event);
/* VL_OK when signalled, VL_TIMEOUT when the time ran out; 0 only tests the event and
 * 0xFFFFFFFF waits without limit. */
VLBASE_API int VLBase_WaitEventTimeout(VLEvent event, uint32_t milliseconds);

VLBASE_API int VLBase_CreateMsgPump(VLMsgPump* out);
/* Messages still queued are dropped without their data being freed. Exit the pump and join its
 * thread first. */
VLBASE_API int VLBase_DestroyMsgPump(VLMsgPump pump);
/* Queues a copy of *msg. VL_INVALID_ARG for id 0; VL_FAILURE after VLBase_ExitMsgPump (the caller
 * then keeps its data). */
VLBASE_API int VLBase_PostPumpMessage(VLMsgPump pump, const VLMsg* msg);
/* Queues the quit message and refuses later posts. VL_FAILURE when already exited. */
VLBASE_API int VLBase_ExitMsgPump(VLMsgPump pump);
/* Calls func once per message in posting order on the calling thread until it takes the quit
 * message, then answers VL_OK. */
VLBASE_API int VLBase_RunMsgPump(VLMsgPump pump, VLMsgPumpFunc func, void* param);

/* ---- Named pipes ---- */

/* A point-to-point byte channel between two processes of one user on this machine. On connection
 * the ends exchange their process ids; each end then watches the other process, so that a waiting
 * read or write ends when the peer process has gone. Transfers are raw bytes, every wait is
 * without limit, and Stop releases any waiting call. Counts may be null. */
typedef struct VLNamedPipeServerRecord* VLNamedPipeServer;
typedef struct VLNamedPipeClientRecord* VLNamedPipeClient;

/* Creates the pipe; no client is awaited yet. VL_FAILURE when the name is taken or empty. */
VLBASE_API int VLBase_OpenNamedPipeServer(const char* name, VLNamedPipeServer* out);
/* The first read waits for a client and performs the handshake (a client that is not of this user
 * or sends a wrong process id is refused with VL_FAILURE, and the next read waits again), then
 * reads up to size bytes. VL_FAILURE after Stop or the peer's end. */
VLBASE_API int VLBase_NamedPipeServerRead(VLNamedPipeServer server, void* buffer, uint32_t size,
                                          uint32_t* read);
/* Writes all size bytes. VL_FAILURE before a read has connected a client, after Stop or the
 * peer's end. */
VLBASE_API int VLBase_NamedPipeServerWrite(VLNamedPipeServer server, const void* buffer, uint32_t size,
                                           uint32_t* written);
VLBASE_API int VLBase_NamedPipeServerStop(VLNamedPipeServer server);
/* Stops the server, then releases it. */
VLBASE_API int VLBase_CloseNamedPipeServer(VLNamedPipeServer server);

/* Connects to the server and performs the handshake. VL_FAILURE at once when the pipe is missing
 * or serves another client. */
VLBASE_API int VLBase_OpenNamedPipeClient(const char* name, VLNamedPipeClient* out);
VLBASE_API int VLBase_NamedPipeClientRead(VLNamedPipeClient client, void* buffer, uint32_t size,
                                          uint32_t* read);
VLBASE_API int VLBase_NamedPipeClientWrite(VLNamedPipeClient client, const void* buffer, uint32_t size,
                                           uint32_t* written);
VLBASE_API int VLBase_NamedPipeClientStop(VLNamedPipeClient client);
/* Stops the client, then releases it. */
VLBASE_API int VLBase_CloseNamedPipeClient(VLNamedPipeClient client);

/* ---- Buffers, Base64, MD5 and DES ---- */

/* A byte buffer, either owning its bytes or laid over the caller's memory. */
typedef struct VLBufferRecord* VLBuffer;

/* An owned buffer of size uninitialised bytes. VL_OUT_OF_MEMORY when they cannot be had. */
VLBASE_API int VLBase_CreateBuffer(uint32_t size, VLBuffer* out);
/* An owned buffer holding a copy of the data. */
VLBASE_API int VLBase_CreateBufferFromData(const void* data, uint32_t size, VLBuffer* out);
/* A buffer over the caller's memory, neither copied nor freed by the buffer. */
VLBASE_API int VLBase_CreateBufferWithData(void* data, uint32_t size, VLBuffer* out);
/* An owned copy of src's bytes. */
VLBASE_API int VLBase_CloneBuffer(VLBuffer src, VLBuffer* out);
/* Frees the bytes when the buffer owns them, then the handle. */
VLBASE_API int VLBase_DestroyBuffer(VLBuffer buffer);
VLBASE_API int VLBase_GetBufferData(VLBuffer buffer, void** out);
VLBASE_API int VLBase_GetBufferSize(VLBuffer buffer, uint32_t* out);

/* Base64 with the standard alphabet and '=' fill, without line breaks or terminating NUL. A null
 * out computes only the length; outLen, when not null, receives the bytes written or needed.
 * Encoding answers VL_INVALID_ARG when the output length would not fit 32 bits. Decoding takes
 * a last group of 2 or 3 characters without fill, and answers VL_INVALID_DATA for a byte outside
 * the alphabet or a misplaced '=' (then out may hold part of the output and outLen is not set). */
VLBASE_API int VLBase_Base64Encode(const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t* outLen);
VLBASE_API int VLBase_Base64Decode(const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t* outLen);

/* The 16-byte MD5 digest of size bytes (size 0 answers VL_INVALID_ARG). */
VLBASE_API int VLBase_MakeMd5(const void* data, uint32_t size, uint8_t digest[16]);

/* DES in electronic codebook mode, in place, on size bytes (a multiple of 8) with an 8-byte key.
 * Bits are numbered from the least significant bit of each byte: bit 1 is the low bit of byte 0,
 * bit 8 its high bit, bit 9 the low bit of byte 1. The high bit of each key byte is ignored. */
VLBASE_API int VLBase_DesEncrypt(uint8_t* data, uint32_t size, const uint8_t key[8]);
VLBASE_API int VLBase_DesDecrypt(uint8_t* data, uint32_t size, const uint8_t key[8]);

/* ---- Dynamic libraries, crash dumps and timing ---- */

typedef struct VLDllRecord* VLDll; /* a library loaded at run time */

/* Called on the crashing thread with the faulting address; the process ends afterwards. */
typedef void (*VLCrashFunc)(void* exceptionAddress, void* param);

/* Local time; the day of the month comes before the day of the week (0 = Sunday). */
typedef struct VLTimeInfo {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t dayOfWeek;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
} VLTimeInfo;

/* 10 (and a log line) when the library cannot be loaded. */
VLBASE_API int VLBase_CreateDll(const char* path, VLDll* dll);
VLBASE_API int VLBase_DestroyDll(VLDll dll);
/* 1 and a null address when the library has no such export. */
VLBASE_API int VLBase_GetDllProcAddress(VLDll dll, const char* name, void** proc);
/* Installs the process-wide crash hook; a later call replaces the function and parameter. */
VLBASE_API int VLBase_RegisterCrashFunc(VLCrashFunc func, void* param);
/* Writes the crash file of the crash being handled; only inside the crash function (1 elsewhere,
   and 1 when the file could not be written), 4 when it cannot be created. */
VLBASE_API int VLBase_MakeCrashFile(const char* path);
VLBASE_API int VLBase_GetTickCount(uint64_t* ticks);
/* 3 when end is before start. */
VLBASE_API int VLBase_GetIntervalSeconds(uint64_t start, uint64_t end, double* seconds);
VLBASE_API int VLBase_GetLocalTime(VLTimeInfo* time);

#ifdef __cplusplus
}
#endif

#endif /* VLBASE_H */
