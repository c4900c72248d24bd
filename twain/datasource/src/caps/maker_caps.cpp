// The maker's custom capabilities with handlers of their own (0x8092, 0x8107, 0x8106) and the mapped
// list of 0x8007; the others are rows of the shared shapes (registration.cpp).
#include "caps/handlers.h"
#include "caps/option_values.h"
#include "caps/scales.h"
#include "caps/shared_shapes.h"

namespace caps {
namespace {

using Scanner = vlsane::ScannerInterface;

// Factor between the driver's float and the hundredths shown to the application; both directions
// must use the same one.
constexpr float kPercent = 100.0f;

} // namespace

// Colour-filter values of its own option, mapped both ways as ICAP_FILTER maps them; Set and Reset
// write the option.
const MappedListShape kCustom8007List = {
    &Scanner::optionId8007,
    &twainFilterOf,
    &driverFilterOf,
    &Twpp::readUInt16ConstantValue,
    MappedListReset::WriteMappedDefault,
    false,  // setAnswers
    true,   // readsBeforeSet
    nullptr // logWrite
};

// A float range seen in hundredths as UInt32.
Result onCustom8092Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &Scanner::optionId8092);
    // The range layout is current, default, minimum, maximum, step at indexes 0 to 4. It is read
    // before each message since Set needs the limits as well.
    const std::vector<float> values = collectOption<float>(host.scanner(), option);
    const auto hundredths = [&](std::size_t index) {
        const float scaled = elementOr(values, index) * kPercent;
        return floatToUInt32(scaled);
    };
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
        // The item type is named explicitly, and the arguments go in the order minimum, maximum,
        // step, current, default, which differs from the order in the driver's vector.
        return answer(data, Twpp::detail::createRange(type, Twpp::Type::UInt32, hundredths(2), hundredths(3),
                                                      hundredths(4), hundredths(0), hundredths(1)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::UInt32(hundredths(0))));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::UInt32(hundredths(1))));
    case Msg::Set: {
        // Reading as Int32 and casting turns a negative number into a very large one: -1 becomes
        // 4294967295, which the comparison with the maximum is then left to catch.
        const auto wanted = static_cast<std::uint32_t>(Twpp::readInt32Value(data));
        const float asFloat = static_cast<float>(wanted);
        const float maximum = elementOr(values, 3) * kPercent;
        const float minimum = elementOr(values, 2) * kPercent;
        // The limits are compared as floats in hundredths, without the conversion to UInt32 that
        // Get applies. With driver limits 0.5 and 2.0 the accepted values run from 50 to 200, and
        // 150 is written as 1.5.
        if (asFloat > maximum || asFloat < minimum) return badValue();
        float value = asFloat / kPercent;
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        // The default takes the same way through hundredths as a value from Set, so both reach the
        // driver by the same arithmetic. The application gets the status only, without a value in
        // the container.
        const float scaled = elementOr(values, 1) * kPercent;
        float value = scaled / kPercent;
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    default:
        return badOperation();
    }
}

// An Int32 range seen on the scale 10 to 300.
Result onCustom8107Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &Scanner::optionId8107);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), option);
    // Minimum and maximum of the driver, needed by both directions of the conversion; current and
    // default are at indexes 0 and 1.
    const IntRange range{elementOr(values, 2), elementOr(values, 3)};
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(
            data, Twpp::createOneValue(type, Twpp::UInt32(scale8107OfDriver(elementOr(values, 0), range))));
    case Msg::GetDefault:
        return answer(
            data, Twpp::createOneValue(type, Twpp::UInt32(scale8107OfDriver(elementOr(values, 1), range))));
    case Msg::Set: {
        const auto wanted = static_cast<std::uint32_t>(Twpp::readInt32Value(data));
        // The bounds are inclusive, so 10 and 300 themselves pass. A negative number has become a
        // large unsigned one by the cast above and fails the upper bound. An empty range is
        // refused before driverOfScale8107 has to map onto it.
        if (wanted < 10 || wanted > 300 || range.empty()) return badValue();
        std::int32_t driverValue = driverOfScale8107(wanted, range);
        return statusResult(setOption(host.scanner(), option, &driverValue), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        // Already in the driver's units, so it is written directly with no detour over the scale
        // 10 to 300, and an empty range does not prevent a reset.
        std::int32_t driverValue = elementOr(values, 1);
        return statusResult(setOption(host.scanner(), option, &driverValue), Twpp::ConditionCode::BadValue);
    }
    default:
        return badOperation();
    }
}

// Answers name ICAP_AUTOMATICCROPUSESFRAME: the current value for Get and GetCurrent, the default
// for GetDefault.
Result onCustom8106Cap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &Scanner::optionId8106);
    const std::vector<bool> values = collectOption<bool>(host.scanner(), option);
    switch (msg) {
    case Msg::Set: {
        // Only 1 counts as on; 2 or 255 is written as 0 and not refused. The option is written as
        // one byte, not as a bool.
        std::uint8_t byte = Twpp::readUInt8Value(data) == 1 ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        // Index 1 holds the driver's default, so Reset restores what the driver reports and not a
        // fixed value.
        std::uint8_t byte = elementOr(values, 1) ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    case Msg::GetDefault:
        return answerCropUsesFrame(msg, data, elementOr(values, 1));
    // Takes Get and GetCurrent and also any message not named above; what becomes of the latter is
    // decided by answerCropUsesFrame, which receives the message.
    default:
        return answerCropUsesFrame(msg, data, elementOr(values, 0));
    }
}

} // namespace caps
