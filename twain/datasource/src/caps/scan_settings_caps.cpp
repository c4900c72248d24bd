// Scan settings: language, the colour mode as pixel type and bit depth, paper size, automatic
// colour, orientation and rotation, deskew and automatic rotation, serial number (the resolution is
// a range row of shared_shapes.h).
#include "caps/handlers.h"
#include "caps/option_values.h"
#include "caps/shared_shapes.h"

#include <cmath>

namespace caps {
namespace {

constexpr std::uint16_t kLanguageOption = 0x102C;
constexpr std::int32_t kAutoColorOn = 0xA0C;
constexpr std::int32_t kAutoColorOff = 2;
constexpr Twpp::UInt16 kOrientationPortrait = 0;
constexpr Twpp::UInt16 kOrientationLandscape = 3;
// The rotation option holds this value while automatic rotation is on.
constexpr float kAutoRotateMarker = 123.456f;
// Neighbouring floats near 123.456 lie about 0.0000076 apart, more than this tolerance, so just
// the marker itself passes and no nearby angle is taken for automatic rotation.
constexpr float kAutoRotateTolerance = 0.000001f;

// Elements 0 and 1 are the current and default values, so they are skipped: {2, 0, 0, 1, 2} gives
// the items {0, 1, 2}.
std::vector<Twpp::UInt16> low16Items(const std::vector<std::int32_t>& values) {
    std::vector<Twpp::UInt16> items;
    for (std::int32_t item : listItems(values))
        items.push_back(low16(item));
    return items;
}

// Bit depth of a colour-mode code.
Twpp::UInt16 bitDepthOf(std::int32_t code) {
    // Every code other than 0 and 1 counts as 24 bits, so the mapping cannot always be undone: a
    // code of 5 reads as 24, and writing 24 back gives code 2.
    if (code == 0) return 1;
    if (code == 1) return 8;
    return 24;
}

// The inverse for the three known depths. An unknown depth is passed through as if it were a code,
// so 4 stays 4 and is not turned into a neighbouring mode.
std::int32_t colorCodeOfBitDepth(std::uint32_t depth) {
    switch (depth) {
    case 1:
        return 0;
    case 8:
        return 1;
    case 24:
        return 2;
    default:
        return static_cast<std::int32_t>(depth);
    }
}

// Pixel types are the colour-mode codes themselves.
std::int32_t colorCodeOfPixelType(std::uint32_t type) {
    return static_cast<std::int32_t>(type);
}

// Null for an unknown type tells logPixelTypeWrite to print the number in hexadecimal instead.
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

void logBitDepthWrite(CapabilityHost& host, std::int32_t code) {
    logText(host, 1, L"set CapType::IBitDepth = %d\r\n", code);
}

void logPixelTypeWrite(CapabilityHost& host, std::int32_t code) {
    const Twpp::UInt16 type = low16(code);
    if (const wchar_t* name = pixelTypeName(type))
        logText(host, 1, L"set CapType::IPixelType = %ls\r\n", name);
    else
        logText(host, 1, L"set CapType::IPixelType = 0x%x\r\n", static_cast<unsigned>(type));
}

// A Bool option the capability answers with a fixed default and writes on Set.
Result boolOptionWithFixedDefault(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                                  std::int32_t option, bool fixedDefault, Twpp::ConditionCode refusal) {
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(
                                type, Twpp::Bool(elementOr(collectOption<bool>(host.scanner(), option), 0))));
    // Element 0 is the current value. If the driver reports nothing, it is false.
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(fixedDefault)));
    case Msg::Set: {
        // Driver Bools travel as a single byte, the same form readValue<bool> expects on the way
        // back.
        std::uint8_t byte = Twpp::readBoolValue(data) ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), refusal);
    }
    case Msg::Reset:
        // Answered from the fixed default alone; this path makes no driver call.
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(fixedDefault)));
    default:
        return badOperation();
    }
}

} // namespace

// The colour mode seen as bit depths (1, 8, 24) and as pixel types (the codes themselves); Reset
// writes the driver's default and answers it, a pixel type's Set answers what it wrote.
const MappedListShape kBitDepthList = {&vlsane::ScannerInterface::colorModeOptionId,
                                       &bitDepthOf,
                                       &colorCodeOfBitDepth,
                                       &Twpp::readUInt16Value,
                                       MappedListReset::WriteDefault,
                                       false, // setAnswers
                                       true,  // readsBeforeSet
                                       &logBitDepthWrite};
// Works on the same driver option as kBitDepthList, so a write through either one changes what
// both report: code 1 shows as pixel type 1 here and as 8 bits there.
const MappedListShape kPixelTypeList = {&vlsane::ScannerInterface::colorModeOptionId,
                                        &low16,
                                        &colorCodeOfPixelType,
                                        &Twpp::readUInt16ConstantValue,
                                        MappedListReset::WriteDefault,
                                        true, // setAnswers
                                        true, // readsBeforeSet
                                        &logPixelTypeWrite};

// The option is read before the message is looked at, because Reset needs the driver's default
// from element 1 and the Get messages need the whole list. Set and Reset then share one write. A
// refused write is answered with the condition the host derives from the driver's status, not with
// a fixed one as in the other handlers here.
Result onLanguageCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), kLanguageOption);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t value = msg == Msg::Set ? Twpp::readUInt16ConstantValue(data) : elementOr(values, 1);
        const std::int32_t status = setOption(host.scanner(), kLanguageOption, &value);
        return status == 0 ? success() : failure(host.conditionOfDriverStatus(status));
    }
    const std::vector<Twpp::UInt16> items = low16Items(values);
    const Twpp::UInt16 current = low16(elementOr(values, 0));
    const Twpp::UInt16 defaultValue = low16(elementOr(values, 1));
    // Positions come from lastIndexOf here but from firstIndexOf in onSupportedSizesCap. The two
    // differ only when a value occurs twice: in {9, 13, 9} the value 9 is at 2 or at 0.
    return answerList<Twpp::UInt16>(
        msg, data,
        {cap, items, current, defaultValue, lastIndexOf(items, current), lastIndexOf(items, defaultValue)});
}

Result onSupportedSizesCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::paperSizeOptionId);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), option);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t size =
            msg == Msg::Set ? std::int32_t(Twpp::readUInt16ConstantValue(data)) : elementOr(values, 1);
        // Taken before the write, since the driver receives a non-const pointer to size. Reset
        // thus answers the value that was requested, whatever the driver leaves in the variable.
        const Twpp::UInt16 answered = low16(size);
        const std::int32_t status = setOption(host.scanner(), option, &size);
        // Set reports only the outcome, while Reset also hands back the size it wrote, provided
        // the driver accepted it.
        if (msg == Msg::Set) return statusResult(status, Twpp::ConditionCode::BadValue);
        return answerWhenAccepted(data, status, Twpp::ConditionCode::BadValue,
                                  Twpp::createOneValue(Twpp::CapType::ISupportedSizes, answered));
    }
    const std::vector<Twpp::UInt16> items = low16Items(values);
    const Twpp::UInt16 current = low16(elementOr(values, 0));
    const Twpp::UInt16 defaultValue = low16(elementOr(values, 1));
    return answerList<Twpp::UInt16>(
        msg, data,
        {cap, items, current, defaultValue, firstIndexOf(items, current), firstIndexOf(items, defaultValue)});
}

// The driver's option is an integer and the capability a Bool, so each Set writes one of two
// codes: true becomes 0xA0C and false becomes 2.
Result onAutomaticColorEnabledCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::autoColorOptionId);
    const Twpp::CapType type = Twpp::CapType::IAutomaticColorEnabled;
    switch (msg) {
    case Msg::Set: {
        std::int32_t value = Twpp::readBoolValue(data) ? kAutoColorOn : kAutoColorOff;
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::Get:
    case Msg::GetCurrent: {
        // Only the exact on code reads as true. Any other value, including the zero that stands in
        // when nothing was reported, reads as off.
        const bool on = elementOr(collectOption<std::int32_t>(host.scanner(), option), 0) == kAutoColorOn;
        // Get offers both choices as an enumeration, whereas GetCurrent answers the single value.
        if (msg == Msg::Get) return answer(data, boolEnumeration(cap, on, false));
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(on)));
    }
    default:
        return badOperation();
    }
}

// Presents a driver Bool as a list of two orientations, 0 for portrait and 3 for landscape. Set
// compares with 3 alone, so every other value, 1 and 2 included, writes portrait.
Result onOrientationCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::orientationOptionId);
    if (msg == Msg::Set) {
        std::uint8_t landscape = Twpp::readUInt16ConstantValue(data) == kOrientationLandscape ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &landscape), Twpp::ConditionCode::BadValue);
    }
    // Reset skips the driver read and answers portrait as the current value. The flag also gives
    // the position in the two-entry list: true is index 1, landscape.
    const bool on = msg == Msg::Reset ? false : elementOr(collectOption<bool>(host.scanner(), option), 0);
    Twpp::UInt16 current = on ? kOrientationLandscape : kOrientationPortrait;
    return answerList<Twpp::UInt16>(
        msg, data,
        {cap, {kOrientationPortrait, kOrientationLandscape}, current, kOrientationPortrait, on ? 1u : 0u, 0},
        &current);
}

// Shares its driver option with onAutomaticRotateCap. While automatic rotation is on, the current
// value read here is the marker 123.456, and a Set here replaces the marker and so ends automatic
// rotation. The angle is written without being compared with the list, which leaves the decision
// to the driver.
Result onRotationCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::rotationOptionId);
    if (msg == Msg::Set) {
        float angle = Twpp::readFix32Value(data).toFloat();
        return statusResult(setOption(host.scanner(), option, &angle), Twpp::ConditionCode::BadValue);
    }
    const std::vector<float> values = collectOption<float>(host.scanner(), option);
    const std::vector<float> items = listItems(values);
    std::vector<Twpp::Fix32> fixed;
    for (float item : items)
        fixed.push_back(Twpp::Fix32(item));
    // Positions are looked up among the driver's floats, not the Fix32 copies, so rounding in the
    // conversion cannot affect the match. They hold for the converted list too, because it has one
    // entry per item in the same order.
    return answerList<Twpp::Fix32>(
        msg, data,
        {cap, fixed, Twpp::Fix32(elementOr(values, 0)), Twpp::Fix32(elementOr(values, 1)),
         firstIndexOf(items, elementOr(values, 0)), firstIndexOf(items, elementOr(values, 1))});
}

// The default answered is true whatever default the driver reports, and a refused write answers
// SeqError, not BadValue as for the rotation capabilities.
Result onAutomaticDeskewCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return boolOptionWithFixedDefault(host, cap, msg, data,
                                      optionIdOf(host, &vlsane::ScannerInterface::deskewOptionId), true,
                                      Twpp::ConditionCode::SeqError);
}

// Automatic rotation has no driver option of its own: it is on while the rotation option holds the
// marker. Turning it on overwrites the angle and turning it off writes 0, so an angle of 90 set
// earlier does not come back.
Result onAutomaticRotateCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::rotationOptionId);
    const Twpp::CapType type = Twpp::CapType::IAutomaticRotate;
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent: {
        const float current = elementOr(collectOption<float>(host.scanner(), option), 0);
        const float difference = current - kAutoRotateMarker;
        return answer(data,
                      Twpp::createOneValue(type, Twpp::Bool(std::fabs(difference) < kAutoRotateTolerance)));
    }
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    case Msg::Set: {
        float angle = Twpp::readBoolValue(data) ? kAutoRotateMarker : 0.0f;
        return statusResult(setOption(host.scanner(), option, &angle), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(false)));
    default:
        return badOperation();
    }
}

Result onSerialNumberCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    // Anything but a read is refused before the driver is asked.
    if (!isGetMessage(msg)) return badOperation();
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::serialNumberOptionId);
    // A missing scanner or an option without a reported value gives an empty string, which is
    // still answered as a successful read.
    const std::string text = elementOr(collectOption<std::string>(host.scanner(), option), 0);
    return answer(data, Twpp::createOneValue(Twpp::CapType::SerialNumber, rawStr255(text)));
}

} // namespace caps
