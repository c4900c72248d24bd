/*
 * Turns numeric TWAIN codes into readable words for the log. Each public name function passes its
 * own constant table to one shared lookup, which falls back to the decimal number, so an unlisted
 * code still shows up in a log line. The tables are never written after initialisation, so the
 * application's thread and the driver's event thread can look up names at the same time without a
 * lock.
 */
#include "trace_names.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace vlds {
namespace {

// The name is a bare pointer, so rows should use string literals, which live as long as the
// program.
struct NamedValue {
    std::uint32_t value;
    const wchar_t* name;
};

// Scans the rows in order, so the first of two rows with the same value wins. N is deduced from
// the table, so a row can be added without updating a count. With asSigned32 an unlisted value
// prints as signed: 0xFFFFFFFF gives -1 instead of 4294967295.
template <std::size_t N>
std::wstring lookup(const NamedValue (&table)[N], std::uint32_t value, bool asSigned32 = false) {
    for (const NamedValue& entry : table)
        if (entry.value == value) return entry.name;
    return asSigned32 ? std::to_wstring(static_cast<std::int32_t>(value)) : std::to_wstring(value);
}

// The values are single bits but are matched whole: a combination such as 3 finds no row and
// prints as "3".
const NamedValue kDataGroups[] = {{1, L"Control"}, {2, L"Image"}, {4, L"Audio"}};

const NamedValue kDats[] = {
    {0x0000, L"Null"},
    {0x0001, L"Capability"},
    {0x0002, L"Event"},
    {0x0003, L"Identity"},
    {0x0004, L"Parent"},
    {0x0005, L"PendingXfers"},
    {0x0006, L"SetupMemXfer"},
    {0x0007, L"SetupFileXfer"},
    {0x0008, L"Status"},
    {0x0009, L"UserInterface"},
    {0x000A, L"XferGroup"},
    {0x000C, L"CustomData"},
    {0x000D, L"DeviceEvent"},
    {0x000E, L"FileSystem"},
    {0x000F, L"PassThrough"},
    {0x0010, L"Callback"},
    {0x0011, L"StatusUtf8"},
    {0x0012, L"Callback2"},
    {0x0101, L"ImageInfo"},
    {0x0102, L"ImageLayout"},
    {0x0103, L"ImageMemXfer"},
    {0x0104, L"ImageNativeXfer"},
    {0x0105, L"ImageFileXfer"},
    {0x0106, L"CieColor"},
    {0x0107, L"GrayResponse"},
    {0x0108, L"RgbResponse"},
    {0x0109, L"JpegCompression"},
    {0x010A, L"Palette8"},
    {0x010B, L"ExtImageInfo"},
    {0x010C, L"Filter"},
    {0x0201, L"AudioFileXfer"},
    {0x0202, L"AudioInfo"},
    {0x0203, L"AudioNativeXfer"},
    {0x0401, L"IccProfile"},
    {0x0402, L"ImageMemFileXfer"},
    {0x0403, L"EntryPoint"},
};

// CustomBase matches 0x8000 exactly, not the range above it; 0x8001 prints as 32769.
const NamedValue kMsgs[] = {
    {0x0000, L"Null"},
    {0x0001, L"Get"},
    {0x0002, L"GetCurrent"},
    {0x0003, L"GetDefault"},
    {0x0004, L"GetFirst"},
    {0x0005, L"GetNext"},
    {0x0006, L"Set"},
    {0x0007, L"Reset"},
    {0x0008, L"QuerySupport"},
    {0x0009, L"GetHelp"},
    {0x000A, L"GetLabel"},
    {0x000B, L"GetLabelEnum"},
    {0x000C, L"SetConstraint"},
    {0x0101, L"XferReady"},
    {0x0102, L"CloseDsReq"},
    {0x0103, L"CloseDsOk"},
    {0x0104, L"DeviceEvent"},
    {0x0301, L"OpenDsm"},
    {0x0302, L"CloseDsm"},
    {0x0401, L"OpenDs"},
    {0x0402, L"CloseDs"},
    {0x0403, L"UserSelect"},
    {0x0501, L"DisableDs"},
    {0x0502, L"EnableDs"},
    {0x0503, L"EnableDsUiOnly"},
    {0x0601, L"ProcessEvent"},
    {0x0701, L"EndXfer"},
    {0x0702, L"StopFeeder"},
    {0x0801, L"ChangeDir"},
    {0x0802, L"CreateDir"},
    {0x0803, L"Delete"},
    {0x0804, L"FormatMedia"},
    {0x0805, L"GetClose"},
    {0x0806, L"GetFirstFile"},
    {0x0807, L"GetInfo"},
    {0x0808, L"GetNextFile"},
    {0x0809, L"Rename"},
    {0x080A, L"Copy"},
    {0x080B, L"AutomaticCaptureDir"},
    {0x0901, L"PassThrough"},
    {0x0902, L"RegisterCallback"},
    {0x0A01, L"ResetAll"},
    {0x8000, L"CustomBase"},
};

const NamedValue kReturnCodes[] = {
    {0, L"Success"},          {1, L"Failure"},          {2, L"CheckStatus"}, {3, L"Cancel"},
    {4, L"DsEvent"},          {5, L"NotDsEvent"},       {6, L"XferDone"},    {7, L"EndOfList"},
    {8, L"InfoNotSupported"}, {9, L"DataNotAvailable"}, {10, L"Busy"},       {11, L"ScannerLocked"},
};

// The numbering has gaps: 7 and 8 have no row and print as digits.
const NamedValue kConditionCodes[] = {
    {0, L"Success"},          {1, L"Bummer"},
    {2, L"LowMemory"},        {3, L"NoDs"},
    {4, L"MaxConnections"},   {5, L"OperationError"},
    {6, L"BadCap"},           {9, L"BadProtocol"},
    {10, L"BadValue"},        {11, L"SeqError"},
    {12, L"BadDest"},         {13, L"CapUnsupported"},
    {14, L"CapBadOperation"}, {15, L"CapSeqError"},
    {16, L"Denied"},          {17, L"FileExists"},
    {18, L"FileNotFound"},    {19, L"NotEmpty"},
    {20, L"PaperJam"},        {21, L"PaperDoubleFeed"},
    {22, L"FileWriteError"},  {23, L"CheckDeviceOnline"},
    {24, L"InterLock"},       {25, L"DamagedCorner"},
    {26, L"FocusError"},      {27, L"DocTooLight"},
    {28, L"DocTooDark"},      {29, L"NoMedia"},
};

const NamedValue kStates[] = {
    {3, L"Closed"}, {4, L"Open"}, {5, L"Enabled"}, {6, L"XferReady"}, {7, L"Xferring"},
};

} // namespace

// The only lookup that prints unlisted values as signed; the 16-bit codes below widen to 32 bits
// and could never turn negative.
std::wstring dataGroupName(std::uint32_t dataGroup) {
    return lookup(kDataGroups, dataGroup, true);
}
std::wstring datName(std::uint16_t dat) {
    return lookup(kDats, dat);
}
std::wstring msgName(std::uint16_t msg) {
    return lookup(kMsgs, msg);
}
std::wstring returnCodeName(std::uint16_t returnCode) {
    return lookup(kReturnCodes, returnCode);
}
std::wstring conditionCodeName(std::uint16_t condition) {
    return lookup(kConditionCodes, condition);
}
std::wstring stateName(std::uint16_t state) {
    return lookup(kStates, state);
}

// Asks the kernel through the raw system call, so the id is the one system tools show for the
// thread, unlike the opaque pthread_self value.
unsigned long currentThreadId() {
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}

} // namespace vlds
