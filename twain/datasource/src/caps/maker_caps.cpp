// The maker's custom capabilities with handlers of their own, 0x8007 to 0x8200.
#include "caps/handlers.h"
#include "caps/option_values.h"
#include "caps/scales.h"
#include "caps/shared_shapes.h"

namespace caps {
namespace {

using Scanner = vlsane::ScannerInterface;

// One row per capability of a shared shape.
//                                     option
constexpr DiscardShape kCustom8091 = {&Scanner::optionId8091};
constexpr BoolListShape kCustom8097 = {&Scanner::optionId8097};
//                                   option                 refusal
constexpr OnOffShape kCustom8037 = {&Scanner::optionId8037, Twpp::ConditionCode::BadValue};
constexpr OnOffShape kCustom8111 = {&Scanner::optionId8111, Twpp::ConditionCode::SeqError};
constexpr OnOffShape kCustom8114 = {&Scanner::optionId8114, Twpp::ConditionCode::SeqError};
//                                     option                 unsigned
constexpr IntListShape kCustom8113 = {&Scanner::optionId8113, false};
constexpr IntListShape kCustom8022 = {&Scanner::optionId8022, false};
constexpr IntListShape kCustom8104 = {&Scanner::optionId8104, true};
//                                 option                 bytes
constexpr TextShape kCustom8105 = {&Scanner::optionId8105, 32};
constexpr TextShape kCustom8025 = {&Scanner::optionId8025, 255};
constexpr TextShape kCustom8200 = {&Scanner::optionId8200, 255};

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

Result onCustom8091Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerDiscardOption(host, cap, msg, data, kCustom8091);
}

// A float range seen in hundredths as UInt32.
Result onCustom8092Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &Scanner::optionId8092);
    const std::vector<float> values = collectOption<float>(host.scanner(), option);
    const auto hundredths = [&](std::size_t index) {
        const float scaled = elementOr(values, index) * kPercent;
        return floatToUInt32(scaled);
    };
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
        return answer(data, Twpp::detail::createRange(type, Twpp::Type::UInt32, hundredths(2), hundredths(3),
                                                      hundredths(4), hundredths(0), hundredths(1)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::UInt32(hundredths(0))));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::UInt32(hundredths(1))));
    case Msg::Set: {
        const auto wanted = static_cast<std::uint32_t>(Twpp::readInt32Value(data));
        const float asFloat = static_cast<float>(wanted);
        const float maximum = elementOr(values, 3) * kPercent;
        const float minimum = elementOr(values, 2) * kPercent;
        if (asFloat > maximum || asFloat < minimum) return badValue();
        float value = asFloat / kPercent;
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        const float scaled = elementOr(values, 1) * kPercent;
        float value = scaled / kPercent;
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    default:
        return badOperation();
    }
}

Result onCustom8037Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerOnOffOption(host, cap, msg, data, kCustom8037);
}
Result onCustom8111Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerOnOffOption(host, cap, msg, data, kCustom8111);
}
Result onCustom8114Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerOnOffOption(host, cap, msg, data, kCustom8114);
}

// An Int32 range seen on the scale 10 to 300.
Result onCustom8107Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &Scanner::optionId8107);
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), option);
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
        if (wanted < 10 || wanted > 300 || range.empty()) return badValue();
        std::int32_t driverValue = driverOfScale8107(wanted, range);
        return statusResult(setOption(host.scanner(), option, &driverValue), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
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
        std::uint8_t byte = Twpp::readUInt8Value(data) == 1 ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        std::uint8_t byte = elementOr(values, 1) ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    case Msg::GetDefault:
        return answerCropUsesFrame(msg, data, elementOr(values, 1));
    default:
        return answerCropUsesFrame(msg, data, elementOr(values, 0));
    }
}

Result onCustom8113Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerIntListOption(host, cap, msg, data, kCustom8113);
}
Result onCustom8022Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerIntListOption(host, cap, msg, data, kCustom8022);
}
Result onCustom8104Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerIntListOption(host, cap, msg, data, kCustom8104);
}
Result onCustom8097Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerBoolListOption(host, cap, msg, data, kCustom8097);
}

Result onCustom8105Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerTextOption(host, cap, msg, data, kCustom8105);
}
Result onCustom8025Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerTextOption(host, cap, msg, data, kCustom8025);
}
Result onCustom8200Cap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerTextOption(host, cap, msg, data, kCustom8200);
}

} // namespace caps
