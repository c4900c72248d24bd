// The scanner driver as the data source sees it: five exports bound by name with dlsym, the
// scanner object `ScannerInterface` that `open_scanner` hands out and the image object
// `ScannedImage` that the scanner's queue hands out.
//
// Ownership: `open_scanner` gives the caller one reference to a scanner object, returned with
// `ScannerInterface::release`. `ScannerInterface::takeImage` gives one reference to an image,
// returned with `ScannedImage::release`; `ScannedImage::addRef` adds one. Pointers that an image
// answers (`chunkAt`, `filePath`) stay valid while the caller holds a reference.
// Texts are UTF-8. Every call may be made from any thread; events arrive on the driver's own
// thread (see `ScannerEvent`). No exception leaves the driver.
//
// The header is plain C++17 with fixed-width types so that 32-bit (-m32) and 64-bit builds of
// the driver and its callers agree; only the conversion record has pointer-sized members.
#ifndef VL_SANE_DRIVER_H
#define VL_SANE_DRIVER_H

#include <cstddef>
#include <cstdint>

#if defined(VLSANE_BUILDING)
#define VLSANE_API __attribute__((visibility("default")))
#else
#define VLSANE_API
#endif

namespace vlsane {

// ---- Statuses answered by the driver (0 = success) ----
enum DriverStatus : int32_t {
    StatusGood = 0,
    StatusUnsupported = 1,
    StatusInvalid = 4, // a value or argument the driver refuses
    StatusJammed = 6,
    StatusNoDocuments = 7, // the feeder is empty / the queue is drained after a finished scan
    StatusIoError = 9,
    StatusNoMemory = 10,
    StatusAccessDenied = 11,        // a read-only option, a wrong administrator sign-in
    StatusCustomDataTooSmall = 258, // getCustomData: the buffer is missing or too small
    StatusDeviceBusy = 0x113,       // the device is held by another process
    StatusNotReady = 0xDE00,        // open_scanner: the device is not (yet) ready
    StatusDoubleFeed = 0xDE09,
    StatusPaperJam = 0xDE0A,
};

// ---- Events passed to the callback set with ScannerInterface::setEventCallback ----
enum ScannerEvent : int32_t {
    EventPageQueued = 0,          // one more image is in the queue
    EventScanEnded = 8,           // the scan has ended normally (count reached or feeder empty)
    EventScanFault = 12,          // the scan has stopped on a paper jam or a double feed (see lastError)
    EventScanStopped = 0x1000,    // the scan has been stopped by stopScan
    EventDeviceLost = 0x1001,     // the device went off line while scanning
    EventSettingsScan = 0x1002,   // the user started a scan in the settings interface
    EventSettingsClosed = 0x1003, // the settings interface was closed (accepted or cancelled)
};

// ---- Option descriptors and values ----
// Value types answered by queryOptionDescriptor and the representation of one value, which
// every option call passes by pointer:
enum OptionValueType : int32_t {
    ValueBool = 1,   // one byte, 0 false, anything else true
    ValueInt32 = 2,  // int32_t
    ValueFloat = 3,  // IEEE single precision (float)
    ValueString = 4, // std::string holding UTF-8 text (caller and driver share libstdc++)
    ValueRecord = 5, // OptionRecord (24 bytes); the driver never describes a record option
                     // inside 0x8801-0x8848, where callers would read it as a string
};
// Constraints: ConstraintNone for a free value, ConstraintList for a list of items,
// ConstraintRange for minimum, maximum and step. Bool options always have ConstraintNone.
enum OptionConstraint : int32_t { ConstraintNone = 0, ConstraintList = 1, ConstraintRange = 2 };

// Role bits passed with each value that enumerateOptionValues reports.
enum OptionRole : int32_t {
    RoleDefault = 0x01,
    RoleCurrent = 0x02,
    RoleMinimum = 0x04,
    RoleMaximum = 0x08,
    RoleStep = 0x10,
};

// A 24-byte option value record; the image-file-format option reports one per file format,
// its first field the TWAIN file format code (0 TIFF, 2 BMP, 4 JFIF, 7 PNG), the rest zero.
struct OptionRecord {
    int32_t code;
    int32_t reserved[5];
};
static_assert(sizeof(OptionRecord) == 24, "option records are 24 bytes");

// Called once per value, on the calling thread, before enumerateOptionValues returns.
// `value` points at one value in the option's representation; a false answer stops nothing.
using OptionValueCallback = bool (*)(const void* value, int32_t roles, int32_t constraint, void* context);

// Options the driver answers from the device itself (not from the option table). Each reads as
// the type in brackets; writes other than those named are refused with StatusAccessDenied.
enum DeviceOption : int32_t {
    OptionLanguage = 0x102C,      // [Int32 list] present when the configuration describes it
    OptionDeviceId = 0x8849,      // [Int32] numeric device id
    OptionDriverVersion = 0x884A, // [string] the driver's version text
    OptionVendor = 0x884B,        // [string] 0x884B-0x8850: the configured company texts
    OptionCopyright = 0x884C,
    OptionCompanyWebsite = 0x884D,
    OptionCompanyTelephone = 0x884E,
    OptionCompanyAddress = 0x884F,
    OptionCompanyGps = 0x8850,
    OptionTrigger = 0x8851,          // [Int32] write only: any value is accepted and journalled
    OptionScanCount = 0x8852,        // [Int32] lifetime count of scanned sheets
    OptionSpeedMode = 0x8853,        // [Int32] speed mode (1.. table index, 40+ pages per minute)
    OptionDeviceName = 0x8854,       // [string] the device's name
    OptionFirmwareNumber = 0x8855,   // [string] the firmware number, e.g. "R7393B0500"
    OptionSerialNumber = 0x8856,     // [string] serialNumberOptionId answers this id
    OptionModel = 0x8857,            // [string] the model, e.g. "R700"; optionId8025 answers it
    OptionHardwareVersion = 0x8858,  // [string] optionId8200 answers it
    OptionLanguagePresence = 0x885C, // [Int32] present exactly when OptionLanguage is
    OptionMotorVersion = 0x885D,     // [string] motor firmware version
    OptionAdminLogin = 0x9900,       // write only: a 64-byte record, user name 0-31, password 32-63
    OptionAdminLogout = 0x9901,      // write only: the same record (all zero from the client)
    OptionRollerCount = 0x9902,      // [Int32] the roller's scan count; writing Int32 0 resets it
    OptionDriverLog = 0x9903,        // writeOptionString(path) writes the log; writing Int32 0 clears
    OptionDeviceLog = 0x9904,        // as OptionDriverLog for the device's log
};

// ---- Images ----
// Description of an image: six i32.
struct ImageParams {
    int32_t format;       // 0 grey (also black-and-white), 1 RGB
    int32_t pageNumber;   // 1-based number of the image in its scan (informative)
    int32_t bytesPerLine; // bytes of one row of a memory image (no padding)
    int32_t pixelsPerLine;
    int32_t lines;
    int32_t bitDepth; // bits per sample: 1 or 8
};
static_assert(sizeof(ImageParams) == 24, "six 32-bit fields");

// Kinds of image that takeImage hands out.
enum ImageKind : int32_t {
    KindNative = 0, // the bytes of a BMP file (file header, info header, palette, bottom-up rows)
    KindFile = 1,   // a BMP file the driver has written (filePath not empty) or its bytes in memory
    KindMemory = 2, // top-down rows of bytesPerLine bytes; RGB in R, G, B order; 1-bit rows
                    // packed most significant bit first with 1 = white. After setCompression(5)
                    // a memory image is the page as black-and-white Group 4 (CCITT T.6) data,
                    // one strip of all rows, 0 = white; its totalSize is that data's size.
};

// Conversion record of convertImage: 4-byte packing, 80 bytes in 64-bit builds, 56 in 32-bit.
#pragma pack(push, 4)
struct ConvertRecord {
    int32_t version;           // 2
    intptr_t reserved1;        // 0
    intptr_t reserved2;        // 0
    int32_t reserved3;         // 0
    int32_t sourceCount;       // 1
    const char* sourcePath;    // a BMP file
    uint32_t sourcePathLength; // bytes, without the terminating zero
    int32_t fileFormat;        // TWAIN file format of the target: 0 TIFF, 2 BMP or 4 JFIF
    intptr_t jpegQuality;      // 1-100 for JFIF
    int32_t compression;       // 0 none, 5 Group 4 (TIFF of black-and-white images)
    intptr_t reserved4;        // 0
    int32_t targetCount;       // 1
    const char* targetPath;
    uint32_t targetPathLength;
};
#pragma pack(pop)
static_assert(sizeof(ConvertRecord) == (sizeof(void*) == 8 ? 80 : 56), "conversion record layout");
static_assert(offsetof(ConvertRecord, targetPathLength) == (sizeof(void*) == 8 ? 76 : 52),
              "conversion record layout");

// A scanned image, reference counted. Which calls apply depends on its kind.
class ScannedImage {
public:
    virtual void addRef() = 0;
    virtual void release() = 0; // the image is freed with its last reference
    virtual int32_t pixelsPerLine() = 0;
    virtual int32_t bytesPerLine() = 0; // memory images: row size; others: the BMP's padded row
    virtual uint32_t totalSize() = 0;   // bytes of the image's data (BMP file bytes, or all rows)
    // The bytes from `offset` on: answers a pointer and lowers *length to what is contiguous
    // there (never above the rest of the image); null when offset is at or past the end.
    virtual const uint8_t* chunkAt(uint32_t offset, uint32_t* length) = 0;
    // Copies up to *length bytes from `offset` into dest; lowers *length to what was copied.
    // 0 when copied, StatusInvalid when offset is past the end or an argument is null.
    virtual int32_t copyTo(void* dest, size_t* length, uint32_t offset) = 0;
    virtual const char* filePath() = 0;                // path of the driver's file; "" for images in memory
    virtual void keepFile(bool keep) = 0;              // true: the driver's file outlives the release
    virtual void storeParams(ImageParams* params) = 0; // writes this image's description
    virtual void prepareFile() = 0;                    // makes sure the driver's file is complete on disk
    virtual uint32_t dataOffset() = 0;                 // offset of the first row (0 for memory images)

protected:
    ~ScannedImage() = default;
};

using EventCallback = int (*)(int event, void* context);

// One open device, reference counted. Statuses are DriverStatus values.
class ScannerInterface {
public:
    virtual void release() = 0;
    // Starts feeding: images enter the queue on the driver's thread, one EventPageQueued each,
    // then EventScanEnded (or EventScanFault/EventDeviceLost). 0 when started. A scan that starts
    // empties the queue first (a running one goes on as it is).
    virtual int32_t startScan() = 0;
    // Stops feeding; queued images stay. EventScanStopped follows when a scan was running.
    virtual void stopScan() = 0;
    // Replaces the event callback (null clears it). When this returns, the previous callback is
    // not running and will not be called again (unless called from inside that callback).
    virtual void setEventCallback(EventCallback callback, void* context) = 0;
    // Number of images in the queue. wait 0: at once; -1: while a scan is running and the
    // queue is empty, waits until an image arrives or the scan ends, at most 60 s (except on the
    // driver's thread, that is inside an event callback, where it answers at once).
    virtual int32_t imageCount(int32_t wait) = 0;
    // The image at the head of the queue in the given ImageKind, with one reference; the image
    // stays queued until removeImage. Null when the queue is empty or the kind is unknown.
    virtual ScannedImage* takeImage(int32_t kind) = 0;
    // Describes the image at the head of the queue: params (may be null), size = totalSize of
    // its memory kind (may be null), *dpi = its resolution (may be null). False when empty.
    // With Group 4 compression set, params describe the black-and-white image that is sent.
    virtual bool imageParams(ImageParams* params, size_t* size, int32_t* dpi) = 0;
    virtual bool isOnline() = 0;
    virtual bool isFeederLoaded() = 0;
    // Status of the last failure: a refused call, a scan fault (StatusPaperJam,
    // StatusDoubleFeed), StatusNoDocuments once a finished scan's queue is drained.
    virtual int32_t lastError() = 0;
    virtual void removeImage(ScannedImage* image) = 0; // takes that image out of the queue

    // True when the option exists; then its OptionValueType and OptionConstraint are written
    // through the non-null pointers. `reserved` is 0.
    virtual bool queryOptionDescriptor(int32_t option, int32_t* valueType, int32_t* constraint,
                                       intptr_t reserved) = 0;
    // Hands a text to an option that takes one (the log options: the path of the file to write).
    // *length is the text's length in bytes. True when done.
    virtual bool writeOptionString(int32_t option, const char* text, int32_t* length) = 0;
    // Reports the option's values through the callback: a list option each item once with the
    // role bits RoleCurrent/RoleDefault when it equals them (a current or default value that is
    // not an item follows with RoleStep added, so it is not taken for one); a range option minimum, maximum,
    // step, current and default with their one role bit each; any other the current and the
    // default value. 0 when the option exists, else StatusUnsupported (nothing reported).
    virtual int32_t enumerateOptionValues(int32_t option, OptionValueCallback callback, void* context) = 0;
    // Sets the option from one value in its representation. 0 accepted (a range value is
    // moved to the nearest step, written back through `value`); StatusInvalid outside the
    // range or list; StatusAccessDenied for read-only options; StatusUnsupported unknown id.
    // A refused write leaves the option's value as it was. Device options (DeviceOption) take
    // Int32 values, the sign-in and sign-out their 64-byte record.
    virtual int32_t setOptionValue(int32_t option, void* value) = 0;
    // Converts the BMP file sourcePath into targetPath in fileFormat. 0 done; StatusUnsupported
    // for an unknown format; StatusIoError when a file cannot be read or written.
    virtual int32_t convertImage(ConvertRecord* record) = 0;

    // ---- Settings interface (simulated: the configuration says what the "user" does) ----
    // Shows the interface; false when the configuration refuses it. After the configured delay
    // the driver's thread fires EventSettingsScan (only when mayScan) or EventSettingsClosed.
    virtual bool showSettingsUi(void* parentWindow, bool mayScan, bool indicators) = 0;
    virtual void prepareScan(void* parentWindow, bool indicators) = 0; // before startScan
    virtual void closeUi() = 0;
    virtual bool hasIndicators() = 0;
    virtual void setXferMech(uint16_t mechanism) = 0;                        // 0 native, 1 file, 2 memory
    virtual void setCompression(uint16_t compression, int32_t reserved) = 0; // 0 none, 5 Group 4
    // Custom data: with data null or *length too small, stores the needed length in *length
    // and answers StatusCustomDataTooSmall (0 with *length 0 when there is none); otherwise
    // copies the data, sets *length and answers 0.
    virtual int32_t getCustomData(void* data, uint32_t* length) = 0;
    virtual int32_t setCustomData(const void* data, uint32_t length) = 0; // 0 stored

    // ---- Option ids of features: > 0 when the device has the feature ----
    virtual int32_t borderDetectionOptionId() = 0; // Bool
    virtual int32_t resolutionOptionId() = 0;      // Int32 range, dots per inch
    virtual int32_t deskewOptionId() = 0;          // Bool
    virtual int32_t brightnessOptionId() = 0;      // Int32 range
    virtual int32_t contrastOptionId() = 0;        // Int32 range
    virtual int32_t gammaOptionId() = 0;           // float range
    virtual int32_t optionId8092() = 0;            // float range
    virtual int32_t doubleFeedOptionId() = 0;      // Bool
    virtual int32_t scanCountOptionId() = 0;       // Int32 sheets, -1 all
    virtual int32_t optionId8107() = 0;            // Int32 range
    virtual int32_t autoScanOptionId() = 0;        // Bool
    virtual int32_t optionId8113() = 0;            // Int32 list
    virtual int32_t autoColorOptionId() = 0;       // Int32: 0xA0C on, 2 off
    virtual int32_t colorModeOptionId() = 0;       // Int32 list: 0 black-and-white, 1 grey, 2 colour
    virtual int32_t optionId8022() = 0;            // Int32 list
    virtual int32_t paperSizeOptionId() = 0;       // Int32 list
    virtual int32_t orientationOptionId() = 0;     // Bool: landscape
    virtual int32_t autoSizeOptionId() = 0;        // Bool
    virtual int32_t optionId8106() = 0;            // Bool
    virtual int32_t rotationOptionId() = 0;        // float list
    virtual int32_t duplexOptionId() = 0;          // Bool
    virtual int32_t optionId8097() = 0;            // Bool
    virtual int32_t discardBlankOptionId() = 0;    // Bool: blank pages are not queued
    virtual int32_t optionId8091() = 0;            // Bool
    virtual int32_t optionId8037() = 0;            // Bool
    virtual int32_t filterOptionId() = 0;          // Int32 list
    virtual int32_t optionId8007() = 0;            // Int32 list
    virtual int32_t imageFileFormatOptionId() = 0; // OptionRecord list
    virtual int32_t serialNumberOptionId() = 0;    // string
    virtual int32_t optionId8111() = 0;            // Bool
    virtual int32_t optionId8114() = 0;            // Bool
    virtual int32_t optionId8105() = 0;            // string
    virtual int32_t optionId8104() = 0;            // Int32 list
    virtual int32_t optionId8025() = 0;            // string
    virtual int32_t optionId8200() = 0;            // string

protected:
    ~ScannerInterface() = default;
};

// Numeric device ids that open_scanner takes: vendor id in the high 16 bits, series low.
constexpr uint32_t DeviceIdR700 = 0x6B1E0700u;
constexpr uint32_t DeviceIdR600 = 0x6B1E0600u;
constexpr uint32_t DeviceIdR500 = 0x6B1E0500u;

// Log levels of log_info: 0-3 (3 errors) and 7 (call trace).
enum LogLevel : int32_t { LogDebug = 0, LogInfo = 1, LogWarning = 2, LogError = 3, LogTrace = 7 };

} // namespace vlsane

// ---- The five exports, bound by name ----
// The names callers pass to dlsym and the types to cast the symbols to.
#define VLSANE_INITIALIZE_NAME "initialize"
#define VLSANE_OPEN_SCANNER_NAME "open_scanner"
#define VLSANE_IS_SCANNER_ONLINE_NAME "is_scanner_online"
#define VLSANE_UNINITIALIZE_NAME "uninitialize"
#define VLSANE_LOG_INFO_NAME "log_info"

using vlsane_initialize_fn = int (*)(int reserved);
using vlsane_open_scanner_fn = int (*)(uint32_t deviceId, vlsane::ScannerInterface** out, bool lastTry);
using vlsane_is_scanner_online_fn = int (*)(uint32_t deviceId);
using vlsane_uninitialize_fn = void (*)(int reserved);
using vlsane_log_info_fn = void (*)(const wchar_t* text, int level);

extern "C" {
// Loads the configuration and starts the driver's thread; 0 = ready. Calls nest: each one
// needs its own uninitialize. Non-zero when the configuration cannot be read.
VLSANE_API int initialize(int reserved);
// Opens the device with that numeric id. 0 with *out set; StatusNotReady while the device is
// off line or unknown (also with lastTry); StatusDeviceBusy when another process holds it.
// A configured status may come with an object (the object is then set as well).
VLSANE_API int open_scanner(uint32_t deviceId, vlsane::ScannerInterface** out, bool lastTry);
// Non-zero when a device with that id is present and on line.
VLSANE_API int is_scanner_online(uint32_t deviceId);
// Undoes one initialize. After the last one returns, no event callback of this face runs.
VLSANE_API void uninitialize(int reserved);
// Appends a line to the driver log (0x9903) with its level; texts are wide (UTF-32 here).
VLSANE_API void log_info(const wchar_t* text, int level);
}

#endif // VL_SANE_DRIVER_H
