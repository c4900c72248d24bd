// Image-processing capabilities: the scanner processes the pages itself, these map the TWAIN
// values onto its options.
#include "caps/handlers.h"
#include "caps/option_values.h"
#include "caps/scales.h"
#include "caps/shared_shapes.h"

namespace caps {
namespace {

// In Fix32 the second part counts 65536ths: 0x5540 is 21824, about 0.333, so the step is about
// 333.333. Six steps lead from -1000 to 1000, which gives seven positions.
const Twpp::Fix32 kBrightnessStep(333, 0x5540);

// Brightness and contrast: an Int32 range of the driver on the fixed TWAIN scale.
Result answerScaledRange(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                         OptionGetter getter) {
    const std::int32_t option = optionIdOf(host, getter);
    // Read afresh for each message, Set included, because the conversion needs the driver's
    // limits. The layout is current, default, minimum, maximum at indexes 0 to 3.
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), option);
    const IntRange range{elementOr(values, 2), elementOr(values, 3)};
    const Twpp::CapType type = Twpp::CapType(cap);
    // Converts a driver value to the TWAIN scale and rounds it to Fix32, so it suits answers only;
    // Reset calls brightnessOfDriver directly to keep the float.
    const auto twainOf = [&](std::int32_t driverValue) {
        return Twpp::Fix32(brightnessOfDriver(driverValue, range));
    };
    switch (msg) {
    case Msg::Get:
        return answer(data,
                      Twpp::createRange(type, Twpp::Fix32(-1000, 0), Twpp::Fix32(1000, 0), kBrightnessStep,
                                        twainOf(elementOr(values, 0)), twainOf(elementOr(values, 1))));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, twainOf(elementOr(values, 0))));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, twainOf(elementOr(values, 1))));
    case Msg::Set: {
        const Twpp::Fix32 wanted = Twpp::readFix32Value(data);
        // The value is checked on the TWAIN scale before it is converted, and an empty driver
        // range is refused here because there is nothing to map the value onto.
        if (!brightnessInRange(wanted) || range.empty()) return badValue();
        std::int32_t driverValue = driverOfBrightness(wanted.toFloat(), range);
        return statusResult(setOption(host.scanner(), option, &driverValue), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        // The default travels to the TWAIN scale and back unrounded, so the driver gets its own default.
        const std::int32_t defaultValue = elementOr(values, 1);
        // With an empty range the driver's default is handed over unconverted.
        std::int32_t handed =
            range.empty() ? defaultValue : driverOfBrightness(brightnessOfDriver(defaultValue, range), range);
        const std::int32_t status = setOption(host.scanner(), option, &handed);
        // Built from handed after the write, so the answer shows the value that was passed to the
        // driver and not the one first read as default.
        return answerWhenAccepted(data, status, Twpp::ConditionCode::BadValue,
                                  Twpp::createOneValue(type, twainOf(handed)));
    }
    default:
        return badOperation();
    }
}

} // namespace

// Filter values mapped both ways through the filter table; Reset answers the default, writing nothing.
const MappedListShape kFilterList = {
    &vlsane::ScannerInterface::filterOptionId,
    &twainFilterOf,
    &driverFilterOf,
    &Twpp::readUInt16ConstantValue,
    MappedListReset::AnswerDefault,
    false,  // setAnswers
    false,  // readsBeforeSet
    nullptr // logWrite
};

Result onAutoSizeCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::autoSizeOptionId);
    if (msg == Msg::Set) {
        // Only 1 switches the option on; a value such as 2 is not refused but written as 0. The
        // driver takes this option as a single byte.
        std::uint8_t byte = Twpp::readUInt16ConstantValue(data) == 1 ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    const bool on = elementOr(collectOption<bool>(host.scanner(), option), 0);
    Twpp::UInt16 current = on ? 1 : 0;
    // In the list {0, 1} a value equals its own index, so current can stand for both: an option
    // that is on gives value 1 at index 1.
    return answerList<Twpp::UInt16>(msg, data, {cap, {0, 1}, current, 0, current, 0}, &current);
}

Result onBrightnessCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerScaledRange(host, cap, msg, data, &vlsane::ScannerInterface::brightnessOptionId);
}

Result onContrastCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return answerScaledRange(host, cap, msg, data, &vlsane::ScannerInterface::contrastOptionId);
}

Result onColorNonColorPixelTypeCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    // A reference into the host's fields, so the assignments below outlast the call and are seen
    // by the next message.
    std::uint32_t& field = host.fields().nonColorPixelType;
    if (msg == Msg::Set) {
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        // Both a value outside 0 and 1 and a refusal by the driver are answered with a sequence
        // error, not with a bad value as in the other handlers here.
        if (v > 1) return seqError();
        std::int32_t value = v;
        const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::autoColorOptionId);
        // The driver is asked first. If it refuses, the field keeps its old value, and later
        // answers still match what was last accepted.
        if (setOption(host.scanner(), option, &value) != 0) return seqError();
        field = v;
        return success();
    }
    Twpp::UInt16 current = static_cast<Twpp::UInt16>(field);
    const Result result = answerList<Twpp::UInt16>(
        msg, data, {cap, {0, 1}, current, 1, static_cast<std::uint32_t>(field), 1}, &current);
    // answerList works on the local copy through its pointer, so the value it leaves there on
    // Reset has to be carried back to the host's field.
    if (msg == Msg::Reset) field = current;
    return result;
}

Result onCropUsesFrameCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    collectOption<bool>(host.scanner(), optionIdOf(host, &vlsane::ScannerInterface::optionId8106));
    return answerCropUsesFrame(msg, data, false);
}

} // namespace caps
