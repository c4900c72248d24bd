// Core standard capabilities: supported lists, transfer count and duplex, compression and transfer
// mechanism, colour mode as pixel type and bit depth, resolution, paper size, orientation and
// rotation, automatic colour, deskew and rotation, JPEG quality, feeder switches, file format,
// language and serial number.
#include "caps/capability_support.h"
#include "caps/handlers.h"
#include "caps/option_values.h"

#include <cmath>
#include <cstring>

namespace caps {
namespace {

// The language option has a fixed id here, the same number as its capability; the other driver
// options get their id from the scanner object.
constexpr std::uint16_t kLanguageOption = 0x102C;
// The three formats Set and Reset accept, in TWAIN's file format codes. A further format needs a
// name in Set and a place in the check of Reset, or the two would disagree.
constexpr Twpp::UInt16 kFormatTiff = 0;
constexpr Twpp::UInt16 kFormatBmp = 2;
constexpr Twpp::UInt16 kFormatJfif = 4;
// Written to the automatic colour option for TRUE and FALSE. Reading compares with the on value
// alone, so whatever else the driver holds reads as off.
constexpr std::int32_t kAutoColorOn = 0xA0C;
constexpr std::int32_t kAutoColorOff = 2;
constexpr Twpp::UInt16 kDefaultJpegQuality = 80;
// The two orientations in the list of Get. Set turns landscape into a driver flag of 1 and any
// other value into 0.
constexpr Twpp::UInt16 kOrientationPortrait = 0;
constexpr Twpp::UInt16 kOrientationLandscape = 3;
// The rotation option holds this value while automatic rotation is on.
constexpr float kAutoRotateMarker = 123.456f;
// Neighbouring floats near 123.456 lie about 0.0000076 apart, which is more than this tolerance,
// so in effect only the exact marker counts as automatic rotation.
constexpr float kAutoRotateTolerance = 0.000001f;

// The result may be null while there is no scanner object. Code here that calls a method on it
// tests it first; the option helpers get it as it is.
vlsane::ScannerInterface* scannerOf(CapabilityHost& host) {
    return host.scanner();
}

// Takes the getter as a member pointer, so that the null test stands in one place. Without a
// scanner the option id is 0.
std::int32_t optionOf(CapabilityHost& host, std::int32_t (vlsane::ScannerInterface::*getter)()) {
    vlsane::ScannerInterface* scanner = host.scanner();
    return scanner ? (scanner->*getter)() : 0;
}

// Keeps the lower half of a driver value for TWAIN's 16-bit items: 0x10002 becomes 2, and -1
// becomes 0xFFFF.
Twpp::UInt16 low16(std::int32_t value) {
    return static_cast<Twpp::UInt16>(value & 0xFFFF);
}

// The order of the items stays, so a position found in the 32-bit list also fits the narrowed one.
// onPixelTypeCap relies on this.
std::vector<Twpp::UInt16> low16Items(const std::vector<std::int32_t>& values) {
    std::vector<Twpp::UInt16> items;
    for (std::int32_t item : listItems(values))
        items.push_back(low16(item));
    return items;
}

// Bit depth of a colour-mode code.
Twpp::UInt16 bitDepthOf(std::int32_t code) {
    if (code == 0) return 1;
    if (code == 1) return 8;
    // Code 2 and each code not handled above share 24 bits, so depths in a list can repeat and a
    // depth does not always lead back to one code.
    return 24;
}

// Inverse of bitDepthOf for the depths 1, 8 and 24. Another depth passes unchanged, so 16 reaches
// the driver as code 16 and the driver's status decides the answer.
std::int32_t colorCodeOfBitDepth(Twpp::UInt16 depth) {
    switch (depth) {
    case 1:
        return 0;
    case 8:
        return 1;
    case 24:
        return 2;
    default:
        return depth;
    }
}

const wchar_t* pixelTypeName(Twpp::UInt16 type) {
    switch (type) {
    case 0:
        return L"BlackWhite";
    case 1:
        return L"Gray";
    case 2:
        return L"Rgb";
    default:
        return nullptr;
    }
}

// Writes the scan count in sheets for a count of images; the driver's status.
std::int32_t writeSheetCount(CapabilityHost& host, std::int32_t sheets) {
    return setOption(scannerOf(host), optionOf(host, &vlsane::ScannerInterface::scanCountOptionId), &sheets);
}

// Shows the layout the handlers rely on: element 0 of a collected option is the current value, and
// element 1, where it is used, is the driver's default.
bool duplexOn(CapabilityHost& host) {
    return elementOr(
        collectOption<bool>(scannerOf(host), optionOf(host, &vlsane::ScannerInterface::duplexOptionId)), 0);
}

// Sheets for a count of images: with duplex every sheet gives two images, and an odd count asks
// for the extra sheet so that no page is lost. -1 (all) and 1 pass unchanged.
std::int32_t sheetsFor(std::int32_t images, bool duplex) {
    if (!duplex || images < 2) return images;
    // Rounds up: 4 images need 2 sheets, and 5 need (5 + 1) / 2 = 3. The sum is taken in 64 bits
    // because adding 1 to the largest 32-bit count would overflow.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(images) + 1) / 2);
}

// A Bool option the capability answers with a fixed default and writes on Set.
Result boolOptionWithFixedDefault(CapabilityHost& host, Msg msg, Capability& data, std::uint16_t cap,
                                  std::int32_t option, bool fixedDefault, Twpp::ConditionCode refusal) {
    // The current value comes from the driver on each read, while the default is the caller's and
    // needs no driver. The refusal is the condition code reported when the driver turns a Set
    // down.
    logCapabilityOperation(host, cap, msg);
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data,
                      Twpp::createOneValue(
                          type, Twpp::Bool(elementOr(collectOption<bool>(scannerOf(host), option), 0))));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(fixedDefault)));
    case Msg::Set: {
        // Switch options are written as one byte, 0 or 1, where number options are written as a
        // 32-bit integer. The variable whose address goes to setOption has to have the type of the
        // option.
        std::uint8_t byte = Twpp::readBoolValue(data) ? 1 : 0;
        return statusResult(setOption(scannerOf(host), option, &byte), refusal);
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(fixedDefault)));
    default:
        return badOperation();
    }
}

// A Bool field of the instance with the default TRUE; Get answers a list where `getAsList` says so.
Result boolField(CapabilityHost& host, Msg msg, Capability& data, std::uint16_t cap, bool& field,
                 bool getAsList) {
    // The field is a reference into the host's fields, so Set and Reset change the instance at
    // once and no driver option is involved.
    logCapabilityOperation(host, cap, msg);
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
        if (getAsList) return answer(data, boolEnumeration(cap, field, true));
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(field)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(field)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    case Msg::Set:
        field = static_cast<bool>(Twpp::readBoolValue(data));
        return success();
    case Msg::Reset:
        field = true;
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    default:
        return badOperation();
    }
}

} // namespace

Result onSupportedExtImageInfoCap(CapabilityHost&, Msg, Capability& data) {
    static constexpr Twpp::UInt16 kInfos[] = {0x1219, 0x1202, 0x1203, 0x121C};
    // The count of 4 has to match kInfos: the copy below writes sizeof kInfos, 4 times 2 = 8
    // bytes, after the array header, and a longer table would run past the items allocated here.
    Capability list = Twpp::createArray<Twpp::CapType::ISupportedExtImageInfo>(4);
    {
        Twpp::LockedData locked = Twpp::lockArray(list);
        std::memcpy(locked.bytes() + Twpp::kArrayHeader, kInfos, sizeof kInfos);
    }
    return answer(data, std::move(list));
}

Result onSupportedCapsCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1005, msg);
    if (!isGetMessage(msg)) return badOperation();
    // The list is whatever is registered with the host at this moment, so a newly registered
    // handler shows up here without a change.
    const std::vector<std::uint16_t> ids = host.registeredIds();
    Capability list = Twpp::createArray(Twpp::CapType::SupportedCaps, Twpp::Type::UInt16,
                                        static_cast<std::uint32_t>(ids.size()));
    // With no ids the array stays empty and is not locked; data() of an empty vector may be null
    // and must not go to memcpy.
    if (!ids.empty()) {
        Twpp::LockedData locked = Twpp::lockArray(list);
        std::memcpy(locked.bytes() + Twpp::kArrayHeader, ids.data(), ids.size() * sizeof(std::uint16_t));
    }
    return answer(data, std::move(list));
}

// CAP_XFERCOUNT counts images; the driver's scan count counts sheets.
Result onXferCountCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x0001, msg);
    const Twpp::CapType type = data.type();
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent: {
        // The answer is worked out from the driver's sheets, not from the accepted image count, so
        // 5 images set with duplex become 3 sheets and read back as 6.
        const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::scanCountOptionId);
        const auto sheets =
            static_cast<Twpp::Int16>(elementOr(collectOption<std::int32_t>(scannerOf(host), option), 0));
        const bool duplex = duplexOn(host);
        // Doubling applies to positive counts only, so -1 keeps its meaning of all. 20000 sheets
        // would give 40000 images, beyond Int16, and are held at 32767.
        const Twpp::Int16 images = (duplex && sheets > 0) ? saturateInt16(sheets * 2) : sheets;
        return answer(data, Twpp::createOneValue(type, images));
    }
    case Msg::GetDefault:
    case Msg::Reset:
        return msg == Msg::Reset
                   ? answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Int16(-1)))
                   : answer(data, Twpp::createOneValue(type, Twpp::Int16(-1)));
    case Msg::Set: {
        const Twpp::Int16 v = Twpp::readInt16Value(data);
        // -1 asks for all images and 0 would ask for none, so the accepted values are -1 and 1 to
        // 32767.
        if (v < -1 || v == 0) return badValue();
        const std::int32_t status = writeSheetCount(host, sheetsFor(v, duplexOn(host)));
        if (status != 0) return badValue();
        // Stored in images and only after the driver took the sheets, so a refused count leaves
        // the last accepted one. onDuplexEnabledCap converts it again when duplex is set.
        host.fields().xferCount = v;
        return success();
    }
    default:
        return badOperation();
    }
}

Result onCompressionCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x0100, msg);
    std::uint16_t& compression = host.fields().compression;
    if (msg == Msg::Set) {
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        // 0 and 5 are the items of the list below; another code is refused before the field or the
        // scanner is touched.
        if (v != 0 && v != 5) return badValue();
        compression = v;
        if (vlsane::ScannerInterface* scanner = scannerOf(host)) scanner->setCompression(v, 0);
        logText(host, 1, L"set CapType::ICompression = %ls\r\n", v == 0 ? L"None" : L"Group4");
        return success();
    }
    // The list index follows from the value: 0 stands at position 0 and 5 at position 1. A change
    // to the list has to change this expression too.
    return answerList<Twpp::UInt16>(
        msg, data, {0x0100, {0, 5}, compression, 0, compression != 0 ? 1u : 0u, 0}, &compression);
}

Result onLanguageCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x102C, msg);
    // Read before the message is looked at, because Reset needs the driver's default from element
    // 1 and the Get messages need the list.
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(scannerOf(host), kLanguageOption);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t value = msg == Msg::Set ? Twpp::readUInt16ConstantValue(data) : elementOr(values, 1);
        const std::int32_t status = setOption(scannerOf(host), kLanguageOption, &value);
        // The host translates the driver's status into the condition code here, where the other
        // handlers name one fixed code for a refusal.
        return status == 0 ? success() : failure(host.conditionOfDriverStatus(status));
    }
    const std::vector<Twpp::UInt16> items = low16Items(values);
    const Twpp::UInt16 current = low16(elementOr(values, 0));
    const Twpp::UInt16 defaultValue = low16(elementOr(values, 1));
    return answerList<Twpp::UInt16>(msg, data,
                                    {0x102C, items, current, defaultValue, lastIndexOf(items, current),
                                     lastIndexOf(items, defaultValue)});
}

Result onBitDepthCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x112B, msg);
    // Bit depth and pixel type are two views of the one colour mode option, so writing either
    // changes both: depth 8 is written as code 1, which onPixelTypeCap then reads as Gray.
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::colorModeOptionId);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(scannerOf(host), option);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t code =
            msg == Msg::Set ? colorCodeOfBitDepth(Twpp::readUInt16Value(data)) : elementOr(values, 1);
        logText(host, 1, L"set CapType::IBitDepth = %d\r\n", code);
        const std::int32_t status = setOption(scannerOf(host), option, &code);
        // The code is read again after the write, since setOption had its address. The container
        // only carries the value; the result still comes from the driver's status.
        if (msg == Msg::Reset)
            answerKeepingAppContainer(data, Twpp::createOneValue(Twpp::CapType::IBitDepth, bitDepthOf(code)));
        return statusResult(status, Twpp::ConditionCode::BadValue);
    }
    const std::vector<std::int32_t> codes = listItems(values);
    std::vector<Twpp::UInt16> depths;
    for (std::int32_t code : codes)
        depths.push_back(bitDepthOf(code));
    // Positions are looked up by code, not by depth: codes 0, 1, 2 and 3 would give depths 1, 8,
    // 24 and 24, and only the code tells the last two apart.
    return answerList<Twpp::UInt16>(
        msg, data,
        {0x112B, depths, bitDepthOf(elementOr(values, 0)), bitDepthOf(elementOr(values, 1)),
         firstIndexOf(codes, elementOr(values, 0)), firstIndexOf(codes, elementOr(values, 1))});
}

Result onXResolutionCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1118, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::resolutionOptionId);
    // Element 0 is the current resolution, 1 the default, and 2, 3 and 4 are the range's minimum,
    // maximum and step.
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(scannerOf(host), option);
    const auto fix = [&](std::size_t index) {
        return Twpp::Fix32(static_cast<float>(elementOr(values, index)));
    };
    // Stays the horizontal type even when onYResolutionCap calls this handler through the
    // registry; that handler changes the type of the answer afterwards.
    const Twpp::CapType type = Twpp::CapType::IXResolution;
    switch (msg) {
    case Msg::Get:
        return answer(data, Twpp::createRange(type, fix(2), fix(3), fix(4), fix(0), fix(1)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, fix(0)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, fix(1)));
    case Msg::Set:
    case Msg::Reset: {
        Twpp::Fix32 wanted;
        if (msg == Msg::Set) {
            wanted = Twpp::readFix32Value(data);
        } else {
            wanted = fix(1);
            // The container is filled before the write, but the returned result comes from the
            // driver's status, so a default the driver refuses is still reported as a failure.
            answerKeepingAppContainer(data, Twpp::createOneValue(type, wanted));
        }
        // The driver's option is a whole number of dpi, so the Fix32 goes by way of float to a
        // 32-bit integer.
        std::int32_t dpi = floatToInt32(wanted.toFloat());
        return statusResult(setOption(scannerOf(host), option, &dpi), Twpp::ConditionCode::BadValue);
    }
    default:
        return badOperation();
    }
}

Result onSupportedSizesCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1122, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::paperSizeOptionId);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(scannerOf(host), option);
    if (msg == Msg::Set || msg == Msg::Reset) {
        // Kept in 32 bits: Reset writes the driver's default in full and narrows it only for the
        // answer.
        std::int32_t size = 0;
        if (msg == Msg::Set) {
            size = Twpp::readUInt16ConstantValue(data);
        } else {
            size = elementOr(values, 1);
            answerKeepingAppContainer(data,
                                      Twpp::createOneValue(Twpp::CapType::ISupportedSizes, low16(size)));
        }
        return statusResult(setOption(scannerOf(host), option, &size), Twpp::ConditionCode::BadValue);
    }
    const std::vector<Twpp::UInt16> items = low16Items(values);
    const Twpp::UInt16 current = low16(elementOr(values, 0));
    const Twpp::UInt16 defaultValue = low16(elementOr(values, 1));
    return answerList<Twpp::UInt16>(msg, data,
                                    {0x1122, items, current, defaultValue, firstIndexOf(items, current),
                                     firstIndexOf(items, defaultValue)});
}

Result onXferMechCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x0103, msg);
    std::uint16_t& xferMech = host.fields().xferMech;
    if (msg == Msg::Set) {
        static const wchar_t* const kNames[] = {L"Native", L"File", L"Memory"};
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        // The value is unsigned, so one comparison bounds it to 0 to 2, which also keeps the index
        // into kNames valid.
        if (v >= 3) return badValue();
        xferMech = v;
        if (vlsane::ScannerInterface* scanner = scannerOf(host)) scanner->setXferMech(v);
        logText(host, 1, L"set CapType::IXferMech = %ls\r\n", kNames[v]);
        return success();
    }
    // The items are 0, 1 and 2 in order, so the value serves as its own list index.
    return answerList<Twpp::UInt16>(msg, data, {0x0103, {0, 1, 2}, xferMech, 0, xferMech, 0}, &xferMech);
}

Result onPixelTypeCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x0101, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::colorModeOptionId);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(scannerOf(host), option);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t code = msg == Msg::Set ? Twpp::readUInt16ConstantValue(data) : elementOr(values, 1);
        const Twpp::UInt16 type = low16(code);
        // A type without a name goes on to the driver like the others; only the log line differs.
        if (const wchar_t* name = pixelTypeName(type))
            logText(host, 1, L"set CapType::IPixelType = %ls\r\n", name);
        else
            logText(host, 1, L"set CapType::IPixelType = 0x%x\r\n", static_cast<unsigned>(type));
        const std::int32_t status = setOption(scannerOf(host), option, &code);
        // Runs for Set as well as Reset, with the code as it stands after the write. Its own
        // result is dropped because the driver's status is what counts.
        answerKeepingAppContainer(data, Twpp::createOneValue(Twpp::CapType::IPixelType, low16(code)));
        return statusResult(status, Twpp::ConditionCode::BadValue);
    }
    const std::vector<Twpp::UInt16> items = low16Items(values);
    // Full 32-bit codes for the index lookup below, so that two codes with equal low halves, such
    // as 2 and 0x10002, keep separate positions.
    const std::vector<std::int32_t> codes = listItems(values);
    return answerList<Twpp::UInt16>(msg, data,
                                    {0x0101, items, low16(elementOr(values, 0)), low16(elementOr(values, 1)),
                                     firstIndexOf(codes, elementOr(values, 0)),
                                     firstIndexOf(codes, elementOr(values, 1))});
}

Result onAutomaticColorEnabledCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1159, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::autoColorOptionId);
    const Twpp::CapType type = Twpp::CapType::IAutomaticColorEnabled;
    switch (msg) {
    case Msg::Set: {
        // The option is a number rather than a switch, so a 32-bit value is written here instead
        // of the single byte of the Bool options.
        std::int32_t value = Twpp::readBoolValue(data) ? kAutoColorOn : kAutoColorOff;
        return statusResult(setOption(scannerOf(host), option, &value), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::Get:
    case Msg::GetCurrent: {
        const bool on = elementOr(collectOption<std::int32_t>(scannerOf(host), option), 0) == kAutoColorOn;
        if (msg == Msg::Get) return answer(data, boolEnumeration(0x1159, on, false));
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(on)));
    }
    default:
        return badOperation();
    }
}

Result onJpegQualityCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1153, msg);
    std::int32_t& quality = host.fields().jpegQuality;
    const Twpp::CapType type = Twpp::CapType::IJpegQuality;
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, static_cast<Twpp::UInt16>(quality)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, kDefaultJpegQuality));
    case Msg::Set: {
        // The cast to a signed 16-bit number turns values from 0x8000 up into negative ones, which
        // the range check refuses with the rest: 65535 becomes -1.
        const auto v = static_cast<std::int16_t>(Twpp::readUInt16ConstantValue(data));
        if (v < 1 || v > 100) return badValue();
        quality = v;
        return success();
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, kDefaultJpegQuality));
    default:
        return badOperation();
    }
}

Result onOrientationCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1110, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::orientationOptionId);
    if (msg == Msg::Set) {
        std::uint8_t landscape = Twpp::readUInt16ConstantValue(data) == kOrientationLandscape ? 1 : 0;
        return statusResult(setOption(scannerOf(host), option, &landscape), Twpp::ConditionCode::BadValue);
    }
    const bool on = msg == Msg::Reset ? false : elementOr(collectOption<bool>(scannerOf(host), option), 0);
    Twpp::UInt16 current = on ? kOrientationLandscape : kOrientationPortrait;
    return answerList<Twpp::UInt16>(msg, data,
                                    {0x1110,
                                     {kOrientationPortrait, kOrientationLandscape},
                                     current,
                                     kOrientationPortrait,
                                     on ? 1u : 0u,
                                     0},
                                    &current);
}

// The option is shared with onAutomaticRotateCap: an angle written here replaces the marker that
// stands for automatic rotation, and switching automatic rotation replaces the angle.
Result onRotationCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1121, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::rotationOptionId);
    if (msg == Msg::Set) {
        float angle = Twpp::readFix32Value(data).toFloat();
        return statusResult(setOption(scannerOf(host), option, &angle), Twpp::ConditionCode::BadValue);
    }
    const std::vector<float> values = collectOption<float>(scannerOf(host), option);
    const std::vector<float> items = listItems(values);
    std::vector<Twpp::Fix32> fixed;
    for (float item : items)
        fixed.push_back(Twpp::Fix32(item));
    // Positions are found among the driver's floats, before the conversion to Fix32, because Fix32
    // keeps fractions in steps of 1/65536 and rounding could make two angles equal.
    return answerList<Twpp::Fix32>(
        msg, data,
        {0x1121, fixed, Twpp::Fix32(elementOr(values, 0)), Twpp::Fix32(elementOr(values, 1)),
         firstIndexOf(items, elementOr(values, 0)), firstIndexOf(items, elementOr(values, 1))});
}

// Kept in the instance's fields with no driver option. Get answers a single value here, but a list
// in onAutoFeedCap.
Result onFeederEnabledCap(CapabilityHost& host, Msg msg, Capability& data) {
    return boolField(host, msg, data, 0x1002, host.fields().feederEnabled, false);
}

Result onAutoFeedCap(CapabilityHost& host, Msg msg, Capability& data) {
    return boolField(host, msg, data, 0x1007, host.fields().autoFeed, true);
}

// CAP_DUPLEXENABLED: Set writes the duplex option and the scan count in sheets for the image count
// that CAP_XFERCOUNT accepted; the other messages only read.
Result onDuplexEnabledCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1013, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::duplexOptionId);
    const Twpp::CapType type = Twpp::CapType::DuplexEnabled;
    if (msg == Msg::Set) {
        const bool on = static_cast<bool>(Twpp::readBoolValue(data));
        std::uint8_t byte = on ? 1 : 0;
        // Duplex goes to the driver before the sheet count that is worked out for it.
        std::int32_t status = setOption(scannerOf(host), option, &byte);
        logText(host, 0, on ? L"Set1 Duplex is: true\r\n" : L"Set1 Duplex is: false\r\n");
        const std::int32_t images = host.fields().xferCount;
        // The sheet count has to follow the mode: 5 images are 3 sheets with duplex and 5 without.
        // Counts below 2 give the same number either way and are not rewritten.
        if (images >= 2) status = writeSheetCount(host, sheetsFor(images, on));
        return statusResult(status, Twpp::ConditionCode::BadValue);
    }
    if (!isGetMessage(msg) && msg != Msg::Reset) return badOperation();
    const bool on = elementOr(collectOption<bool>(scannerOf(host), option), 0);
    logText(host, 1, on ? L"Get Duplex is: true\r\n" : L"Get Duplex is: false\r\n");
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(on)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    // Only Reset arrives here, as the test above refused the rest.
    default:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    }
}

Result onImageFileFormatCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x110C, msg);
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::imageFileFormatOptionId);
    const std::vector<OptionRecord> records = collectOption<OptionRecord>(scannerOf(host), option);
    std::uint16_t& format = host.fields().fileFormat;
    const auto codeOf = [](const OptionRecord& record) { return low16(record.code); };
    switch (msg) {
    case Msg::Set: {
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        const wchar_t* name = v == kFormatTiff   ? L"Tiff"
                              : v == kFormatBmp  ? L"Bmp"
                              : v == kFormatJfif ? L"Jfif"
                                                 : nullptr;
        // The name doubles as the check: a code that is none of the three has no name and is
        // refused before the field changes.
        if (!name) return badValue();
        logText(host, 1, L"set CapType::IImageFileFormat = %ls\r\n", name);
        format = v;
        return success();
    }
    case Msg::Reset: {
        // The driver's default stands only when it is a format Set accepts.
        const Twpp::UInt16 driverDefault = codeOf(elementOr(records, 1));
        const bool accepted =
            driverDefault == kFormatTiff || driverDefault == kFormatBmp || driverDefault == kFormatJfif;
        // A driver default of 0 is taken as it is, while 7 falls back to BMP, so Reset leaves the
        // field at one of the formats known here.
        format = accepted ? driverDefault : kFormatBmp;
        return answerKeepingAppContainer(data, Twpp::createOneValue(Twpp::CapType::IImageFileFormat, format));
    }
    default: {
        std::vector<Twpp::UInt16> items;
        for (const OptionRecord& record : listItems(records))
            items.push_back(codeOf(record));
        return answerList<Twpp::UInt16>(
            msg, data,
            {0x110C, items, format, kFormatBmp, lastIndexOf(items, format), lastIndexOf(items, kFormatBmp)});
    }
    }
}

// A failed write is reported as a sequence error here, not as a bad value. The default TRUE is
// answered without asking the driver.
Result onAutomaticDeskewCap(CapabilityHost& host, Msg msg, Capability& data) {
    return boolOptionWithFixedDefault(host, msg, data, 0x1151,
                                      optionOf(host, &vlsane::ScannerInterface::deskewOptionId), true,
                                      Twpp::ConditionCode::SeqError);
}

Result onAutomaticRotateCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1152, msg);
    // Automatic rotation has no option of its own; the angle option holds the marker in its place.
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::rotationOptionId);
    const Twpp::CapType type = Twpp::CapType::IAutomaticRotate;
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent: {
        const float current = elementOr(collectOption<float>(scannerOf(host), option), 0);
        const float difference = current - kAutoRotateMarker;
        return answer(data,
                      Twpp::createOneValue(type, Twpp::Bool(std::fabs(difference) < kAutoRotateTolerance)));
    }
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::Set: {
        // Off writes the angle 0, so a fixed angle set through onRotationCap is gone as well.
        float angle = Twpp::readBoolValue(data) ? kAutoRotateMarker : 0.0f;
        return statusResult(setOption(scannerOf(host), option, &angle), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    default:
        return badOperation();
    }
}

Result onSerialNumberCap(CapabilityHost& host, Msg msg, Capability& data) {
    logCapabilityOperation(host, 0x1024, msg);
    if (!isGetMessage(msg)) return badOperation();
    const std::int32_t option = optionOf(host, &vlsane::ScannerInterface::serialNumberOptionId);
    const std::string text = elementOr(collectOption<std::string>(scannerOf(host), option), 0);
    return answer(data, Twpp::createOneValue(Twpp::CapType::SerialNumber, rawStr255(text)));
}

} // namespace caps
