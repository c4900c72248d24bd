// Vocabulary of the source framework: codes that cross DS_Entry, the result of every operation, the
// item and container kinds of capabilities, fixed-length strings and the TWAIN fixed-point number.
#pragma once

#include "twain_protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Twpp {

enum class ReturnCode : std::uint16_t {
    Success = TWRC_SUCCESS,
    Failure = TWRC_FAILURE,
    CheckStatus = TWRC_CHECKSTATUS,
    Cancel = TWRC_CANCEL,
    DsEvent = TWRC_DSEVENT,
    NotDsEvent = TWRC_NOTDSEVENT,
    XferDone = TWRC_XFERDONE,
    EndOfList = TWRC_ENDOFLIST,
    InfoNotSupported = TWRC_INFONOTSUPPORTED,
    DataNotAvailable = TWRC_DATANOTAVAILABLE,
    Busy = TWRC_BUSY,
    ScannerLocked = TWRC_SCANNERLOCKED,
};

enum class ConditionCode : std::uint16_t {
    Success = TWCC_SUCCESS,
    Bummer = TWCC_BUMMER,
    LowMemory = TWCC_LOWMEMORY,
    NoDs = TWCC_NODS,
    MaxConnections = TWCC_MAXCONNECTIONS,
    OperationError = TWCC_OPERATIONERROR,
    BadCap = TWCC_BADCAP,
    BadProtocol = TWCC_BADPROTOCOL,
    BadValue = TWCC_BADVALUE,
    SeqError = TWCC_SEQERROR,
    BadDest = TWCC_BADDEST,
    CapUnsupported = TWCC_CAPUNSUPPORTED,
    CapBadOperation = TWCC_CAPBADOPERATION,
    CapSeqError = TWCC_CAPSEQERROR,
    Denied = TWCC_DENIED,
    FileExists = TWCC_FILEEXISTS,
    FileNotFound = TWCC_FILENOTFOUND,
    NotEmpty = TWCC_NOTEMPTY,
    PaperJam = TWCC_PAPERJAM,
    PaperDoubleFeed = TWCC_PAPERDOUBLEFEED,
    FileWriteError = TWCC_FILEWRITEERROR,
    CheckDeviceOnline = TWCC_CHECKDEVICEONLINE,
    InterLock = TWCC_INTERLOCK,
    DamagedCorner = TWCC_DAMAGEDCORNER,
    FocusError = TWCC_FOCUSERROR,
    DocTooLight = TWCC_DOCTOOLIGHT,
    DocTooDark = TWCC_DOCTOODARK,
    NoMedia = TWCC_NOMEDIA,
};

enum class DataGroup : std::uint32_t {
    Control = DG_CONTROL,
    Image = DG_IMAGE,
    Audio = DG_AUDIO,
};

enum class Dat : std::uint16_t {
    Null = DAT_NULL,
    Capability = DAT_CAPABILITY,
    Event = DAT_EVENT,
    Identity = DAT_IDENTITY,
    Parent = DAT_PARENT,
    PendingXfers = DAT_PENDINGXFERS,
    SetupMemXfer = DAT_SETUPMEMXFER,
    SetupFileXfer = DAT_SETUPFILEXFER,
    Status = DAT_STATUS,
    UserInterface = DAT_USERINTERFACE,
    XferGroup = DAT_XFERGROUP,
    CustomData = DAT_CUSTOMDSDATA,
    DeviceEvent = DAT_DEVICEEVENT,
    FileSystem = DAT_FILESYSTEM,
    PassThrough = DAT_PASSTHRU,
    Callback = DAT_CALLBACK,
    StatusUtf8 = DAT_STATUSUTF8,
    Callback2 = DAT_CALLBACK2,
    ImageInfo = DAT_IMAGEINFO,
    ImageLayout = DAT_IMAGELAYOUT,
    ImageMemXfer = DAT_IMAGEMEMXFER,
    ImageNativeXfer = DAT_IMAGENATIVEXFER,
    ImageFileXfer = DAT_IMAGEFILEXFER,
    CieColor = DAT_CIECOLOR,
    GrayResponse = DAT_GRAYRESPONSE,
    RgbResponse = DAT_RGBRESPONSE,
    JpegCompression = DAT_JPEGCOMPRESSION,
    Palette8 = DAT_PALETTE8,
    ExtImageInfo = DAT_EXTIMAGEINFO,
    Filter = DAT_FILTER,
    AudioFileXfer = DAT_AUDIOFILEXFER,
    AudioInfo = DAT_AUDIOINFO,
    AudioNativeXfer = DAT_AUDIONATIVEXFER,
    IccProfile = DAT_ICCPROFILE,
    ImageMemFileXfer = DAT_IMAGEMEMFILEXFER,
    EntryPoint = DAT_ENTRYPOINT,
};

enum class Msg : std::uint16_t {
    Null = MSG_NULL,
    Get = MSG_GET,
    GetCurrent = MSG_GETCURRENT,
    GetDefault = MSG_GETDEFAULT,
    GetFirst = MSG_GETFIRST,
    GetNext = MSG_GETNEXT,
    Set = MSG_SET,
    Reset = MSG_RESET,
    QuerySupport = MSG_QUERYSUPPORT,
    GetHelp = MSG_GETHELP,
    GetLabel = MSG_GETLABEL,
    GetLabelEnum = MSG_GETLABELENUM,
    SetConstraint = MSG_SETCONSTRAINT,
    XferReady = MSG_XFERREADY,
    CloseDsReq = MSG_CLOSEDSREQ,
    CloseDsOk = MSG_CLOSEDSOK,
    DeviceEvent = MSG_DEVICEEVENT,
    OpenDsm = MSG_OPENDSM,
    CloseDsm = MSG_CLOSEDSM,
    OpenDs = MSG_OPENDS,
    CloseDs = MSG_CLOSEDS,
    UserSelect = MSG_USERSELECT,
    DisableDs = MSG_DISABLEDS,
    EnableDs = MSG_ENABLEDS,
    EnableDsUiOnly = MSG_ENABLEDSUIONLY,
    ProcessEvent = MSG_PROCESSEVENT,
    EndXfer = MSG_ENDXFER,
    StopFeeder = MSG_STOPFEEDER,
    ChangeDir = MSG_CHANGEDIRECTORY,
    CreateDir = MSG_CREATEDIRECTORY,
    Delete = MSG_DELETE,
    FormatMedia = MSG_FORMATMEDIA,
    GetClose = MSG_GETCLOSE,
    GetFirstFile = MSG_GETFIRSTFILE,
    GetInfo = MSG_GETINFO,
    GetNextFile = MSG_GETNEXTFILE,
    Rename = MSG_RENAME,
    Copy = MSG_COPY,
    AutomaticCaptureDir = MSG_AUTOMATICCAPTUREDIRECTORY,
    PassThrough = MSG_PASSTHRU,
    RegisterCallback = MSG_REGISTER_CALLBACK,
    ResetAll = MSG_RESETALL,
    CustomBase = MSG_CUSTOMBASE,
};

// TWAIN state of an open source instance; states 1 and 2 belong to the manager.
enum class DsState : std::uint16_t {
    Closed = 3,
    Open = 4,
    Enabled = 5,
    XferReady = 6,
    Xferring = 7,
};

enum class ConType : std::uint16_t {
    Array = TWON_ARRAY,
    Enumeration = TWON_ENUMERATION,
    OneValue = TWON_ONEVALUE,
    Range = TWON_RANGE,
    DontCare = TWON_DONTCARE16,
};

enum class Type : std::uint16_t {
    Int8 = TWTY_INT8,
    Int16 = TWTY_INT16,
    Int32 = TWTY_INT32,
    UInt8 = TWTY_UINT8,
    UInt16 = TWTY_UINT16,
    UInt32 = TWTY_UINT32,
    Bool = TWTY_BOOL,
    Fix32 = TWTY_FIX32,
    Frame = TWTY_FRAME,
    Str32 = TWTY_STR32,
    Str64 = TWTY_STR64,
    Str128 = TWTY_STR128,
    Str255 = TWTY_STR255,
    Handle = TWTY_HANDLE,
};

// Query-support flags a capability announces.
enum QueryFlags : std::uint32_t {
    QueryGet = TWQC_GET,
    QuerySet = TWQC_SET,
    QueryGetDefault = TWQC_GETDEFAULT,
    QueryGetCurrent = TWQC_GETCURRENT,
    QueryReset = TWQC_RESET,
};

// Capability ids. Any 16-bit value is a valid CapType; the names cover the standard ids.
enum class CapType : std::uint16_t {
    XferCount = CAP_XFERCOUNT,
    ICompression = ICAP_COMPRESSION,
    IPixelType = ICAP_PIXELTYPE,
    IUnits = ICAP_UNITS,
    IXferMech = ICAP_XFERMECH,
    FeederEnabled = CAP_FEEDERENABLED,
    FeederLoaded = CAP_FEEDERLOADED,
    SupportedCaps = CAP_SUPPORTEDCAPS,
    AutoFeed = CAP_AUTOFEED,
    Indicators = CAP_INDICATORS,
    PaperDetectable = CAP_PAPERDETECTABLE,
    UiControllable = CAP_UICONTROLLABLE,
    DeviceOnline = CAP_DEVICEONLINE,
    AutoScan = CAP_AUTOSCAN,
    Duplex = CAP_DUPLEX,
    DuplexEnabled = CAP_DUPLEXENABLED,
    EnableDsUiOnly = CAP_ENABLEDSUIONLY,
    CustomDsData = CAP_CUSTOMDSDATA,
    SerialNumber = CAP_SERIALNUMBER,
    Language = CAP_LANGUAGE,
    DoubleFeedDetection = CAP_DOUBLEFEEDDETECTION,
    IBrightness = ICAP_BRIGHTNESS,
    IContrast = ICAP_CONTRAST,
    IFilter = ICAP_FILTER,
    IGamma = ICAP_GAMMA,
    IImageFileFormat = ICAP_IMAGEFILEFORMAT,
    IPhysicalWidth = ICAP_PHYSICALWIDTH,
    IPhysicalHeight = ICAP_PHYSICALHEIGHT,
    IXNativeResolution = ICAP_XNATIVERESOLUTION,
    IYNativeResolution = ICAP_YNATIVERESOLUTION,
    IXResolution = ICAP_XRESOLUTION,
    IYResolution = ICAP_YRESOLUTION,
    IBitOrder = ICAP_BITORDER,
    IPixelFlavor = ICAP_PIXELFLAVOR,
    IPlanarChunky = ICAP_PLANARCHUNKY,
    IRotation = ICAP_ROTATION,
    ISupportedSizes = ICAP_SUPPORTEDSIZES,
    IBitDepth = ICAP_BITDEPTH,
    IAutoDiscardBlankPages = ICAP_AUTODISCARDBLANKPAGES,
    IAutomaticBorderDetection = ICAP_AUTOMATICBORDERDETECTION,
    IAutomaticDeskew = ICAP_AUTOMATICDESKEW,
    IAutomaticRotate = ICAP_AUTOMATICROTATE,
    IJpegQuality = ICAP_JPEGQUALITY,
    IAutoSize = ICAP_AUTOSIZE,
    IAutomaticCropUsesFrame = ICAP_AUTOMATICCROPUSESFRAME,
    IAutomaticColorEnabled = ICAP_AUTOMATICCOLORENABLED,
    IAutomaticColorNonColorPixelType = ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE,
    ISupportedExtImageInfo = ICAP_SUPPORTEDEXTIMAGEINFO,
};

// Capability ids the framework names apart from CapType.
enum class CapTypeEx : std::uint16_t {
    IOrientation = ICAP_ORIENTATION,
};

// The TW_STATUS record: a condition code and a data word the framework always leaves 0. A status that
// no call has set yet reads {Bummer, 0}.
class Status {
public:
    constexpr Status() = default;
    constexpr Status(ConditionCode condition, std::uint16_t data = 0)
        : m_condition(condition), m_data(data) {}

    constexpr ConditionCode condition() const { return m_condition; }
    constexpr std::uint16_t data() const { return m_data; }

    constexpr bool operator==(const Status& other) const {
        return m_condition == other.m_condition && m_data == other.m_data;
    }
    constexpr bool operator!=(const Status& other) const { return !(*this == other); }

private:
    ConditionCode m_condition = ConditionCode::Bummer;
    std::uint16_t m_data = 0;
};
static_assert(sizeof(Status) == sizeof(TW_STATUS), "Status is a TW_STATUS");

// Result of every operation: written {condition code, return code}; Success alone means both Success.
class Result {
public:
    constexpr Result() : m_status(ConditionCode::Success), m_returnCode(ReturnCode::Success) {}
    constexpr Result(ConditionCode condition, ReturnCode returnCode)
        : m_status(condition), m_returnCode(returnCode) {}

    static constexpr Result success() { return Result(); }
    static constexpr Result failure(ConditionCode condition) {
        return Result(condition, ReturnCode::Failure);
    }

    constexpr ReturnCode returnCode() const { return m_returnCode; }
    constexpr ConditionCode condition() const { return m_status.condition(); }
    constexpr const Status& status() const { return m_status; }

    constexpr bool operator==(const Result& other) const {
        return m_returnCode == other.m_returnCode && m_status == other.m_status;
    }
    constexpr bool operator!=(const Result& other) const { return !(*this == other); }

private:
    Status m_status;
    ReturnCode m_returnCode;
};

// Item types of containers as C++ types.
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;

// A 16-bit TWAIN boolean: 0 is false, anything else true.
class Bool {
public:
    constexpr Bool() = default;
    constexpr Bool(bool value) : m_value(value ? 1 : 0) {}
    static constexpr Bool fromRaw(std::uint16_t raw) {
        Bool b;
        b.m_value = raw;
        return b;
    }

    constexpr std::uint16_t raw() const { return m_value; }
    constexpr explicit operator bool() const { return m_value != 0; }

private:
    std::uint16_t m_value = 0;
};
static_assert(sizeof(Bool) == 2, "Bool is a 16-bit item");

// The TW_FIX32 number, Whole + Frac / 65536, converted to and from single precision exactly as the
// protocol's reference arithmetic does (rounding half away from zero of v * 65536).
class Fix32 {
public:
    constexpr Fix32() = default;
    constexpr Fix32(std::int16_t whole, std::uint16_t frac) : m_whole(whole), m_frac(frac) {}
    explicit Fix32(float value);

    constexpr std::int16_t whole() const { return m_whole; }
    constexpr std::uint16_t frac() const { return m_frac; }
    float toFloat() const;
    explicit operator float() const { return toFloat(); }

    constexpr bool operator==(const Fix32& other) const {
        return m_whole == other.m_whole && m_frac == other.m_frac;
    }
    constexpr bool operator!=(const Fix32& other) const { return !(*this == other); }
    // In the order of the values: Whole first, then Frac (both parts count upwards, Frac unsigned).
    constexpr bool operator<(const Fix32& other) const {
        return m_whole != other.m_whole ? m_whole < other.m_whole : m_frac < other.m_frac;
    }
    constexpr bool operator>(const Fix32& other) const { return other < *this; }
    constexpr bool operator<=(const Fix32& other) const { return !(other < *this); }
    constexpr bool operator>=(const Fix32& other) const { return !(*this < other); }

private:
    std::int16_t m_whole = 0;
    std::uint16_t m_frac = 0;
};
static_assert(sizeof(Fix32) == sizeof(TW_FIX32), "Fix32 is a TW_FIX32");

struct Frame {
    Fix32 left;
    Fix32 top;
    Fix32 right;
    Fix32 bottom;
};
static_assert(sizeof(Frame) == sizeof(TW_FRAME), "Frame is a TW_FRAME");

// A fixed-length string of at most Capacity characters and a NUL in a Bytes-long array, in the ANSI
// code page of the process (UTF-8 here). Built from a text it holds the text and NUL in every other
// position; a longer text is cut to Capacity bytes.
template <std::size_t Capacity, std::size_t Bytes>
class FixedString {
    static_assert(Bytes > Capacity, "room for the NUL");

public:
    static constexpr std::size_t capacity = Capacity;
    static constexpr std::size_t bytes = Bytes;

    constexpr FixedString() : m_chars{} {}
    FixedString(const char* text) : m_chars{} { assign(text); }
    FixedString(const std::string& text) : m_chars{} { assign(text.c_str()); }

    void assign(const char* text) {
        std::memset(m_chars, 0, Bytes);
        if (!text) return;
        std::size_t length = 0;
        while (length < Capacity && text[length] != '\0')
            ++length;
        std::memcpy(m_chars, text, length);
    }

    // Copies into a record field of the same size (TW_STR32 and the like).
    void copyTo(char (&field)[Bytes]) const { std::memcpy(field, m_chars, Bytes); }
    static FixedString fromField(const char (&field)[Bytes]) {
        FixedString s;
        std::memcpy(s.m_chars, field, Bytes);
        s.m_chars[Capacity] = '\0';
        return s;
    }

    const char* c_str() const { return m_chars; }
    char* data() { return m_chars; }
    const char* data() const { return m_chars; }
    std::size_t size() const {
        std::size_t length = 0;
        while (length < Capacity && m_chars[length] != '\0')
            ++length;
        return length;
    }
    std::string str() const { return std::string(m_chars, size()); }

    bool operator==(const FixedString& other) const {
        return std::memcmp(m_chars, other.m_chars, Bytes) == 0;
    }
    bool operator!=(const FixedString& other) const { return !(*this == other); }

private:
    char m_chars[Bytes];
};

using Str32 = FixedString<32, 34>;
using Str64 = FixedString<64, 66>;
using Str128 = FixedString<128, 130>;
using Str255 = FixedString<255, 256>;
static_assert(sizeof(Str32) == 34 && sizeof(Str64) == 66 && sizeof(Str128) == 130 && sizeof(Str255) == 256,
              "fixed strings have the record sizes");

// Copies a text into a fixed string field of a record (cut to the field's capacity, NUL-filled).
template <std::size_t Bytes>
void setFixedField(char (&field)[Bytes], const char* text) {
    FixedString<(Bytes == 256 ? 255 : Bytes - 2), Bytes>(text).copyTo(field);
}

// The TW_IDENTITY record; an application identity's Id is the key of its source instance.
using Identity = TW_IDENTITY;

// The TW_INFO entry of DAT_EXTIMAGEINFO.
using Info = TW_INFO;

// Byte size of one item of the type; throws TypeException for a value that is no item type.
std::uint32_t typeSize(Type type);

// Fills out from a UTF-8 text (up to its first NUL): at most 255 bytes, cut at a character boundary,
// followed by a NUL; bytes behind that NUL are left as they were. Each byte that starts no valid UTF-8
// character becomes the replacement character.
void utf8ToStr255(Str255& out, std::string text);

} // namespace Twpp
