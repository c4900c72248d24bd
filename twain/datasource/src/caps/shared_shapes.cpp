/*
 * Answers capability messages by overload: the type of the shape passed in picks the answerShaped
 * that runs. An overload gets the option id from the open scanner through optionIdOf, reads the
 * option's values with collectOption or writes one with setOption, and turns the outcome into a
 * TWAIN container or a status. In the collected values, index 0 is the current value and index 1
 * the default. Nothing is kept here between calls, so a Get after a Set reads the driver again.
 */
#include "caps/shared_shapes.h"

#include "caps/option_values.h"

#include <type_traits>
#include <vector>

namespace caps {
namespace {

// The driver value an application's Fix32 stands for.
template <class Value>
Value driverValueOf(Twpp::Fix32 value) {
    // Both branches go through single precision, which holds 24 significant bits, so a large whole
    // part costs the lowest fraction bits: 300 + 1/65536 needs 25 bits and comes out as 300.
    if constexpr (std::is_same_v<Value, float>)
        return value.toFloat();
    else
        return floatToInt32(value.toFloat());
}

// Value is the type in which the driver's option is both read and written, while the application
// sees Fix32 in either case. The caller has to pick the instantiation that fits the option.
template <class Value>
Result answerRange(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                   const RangeShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    // current, default, minimum, maximum, step
    const std::vector<Value> values = collectOption<Value>(host.scanner(), option);
    const auto fix = [&](std::size_t index) {
        return Twpp::Fix32(static_cast<float>(elementOr(values, index)));
    };
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
        // The driver's order is rearranged here: collected values 300, 200, 75, 600, 1 are passed
        // on as minimum 75, maximum 600, step 1, current 300 and default 200.
        return answer(data, Twpp::createRange(type, fix(2), fix(3), fix(4), fix(0), fix(1)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, fix(0)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, fix(1)));
    case Msg::Set: {
        const Twpp::Fix32 wanted = Twpp::readFix32Value(data);
        // The limits are compared as the same Fix32 values that Get reports, and both ends are
        // allowed: with 75 to 600, a Set of 600 passes and 600.5 is refused. Without the flag the
        // value goes to the driver, whose status decides.
        if (shape.refusesOutsideLimits && (wanted < fix(2) || wanted > fix(3))) return badValue();
        Value value = driverValueOf<Value>(wanted);
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    case Msg::Reset: {
        if (!shape.resetAnswers) {
            Value value = elementOr(values, 1);
            return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
        }
        // The default takes the way through Fix32 so that the driver gets the value the answer
        // states. A float default of 0.1 is no multiple of 1/65536, so what is written differs
        // slightly from it; the branch above writes 0.1 itself.
        Value value = driverValueOf<Value>(fix(1));
        const std::int32_t status = setOption(host.scanner(), option, &value);
        return answerWhenAccepted(data, status, Twpp::ConditionCode::BadValue,
                                  Twpp::createOneValue(type, fix(1)));
    }
    default:
        return badOperation();
    }
}

} // namespace

// The scanner is tested before the member pointer is called through it. Callers don't check for 0:
// they pass it on together with the same null scanner, so collectOption and setOption have to cope
// with both.
std::int32_t optionIdOf(CapabilityHost& host, OptionGetter getter) {
    vlsane::ScannerInterface* scanner = host.scanner();
    return scanner ? (scanner->*getter)() : 0;
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const BoolListShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    const Twpp::CapType type = Twpp::CapType(cap);
    // Set is handled before the values are collected, so a write doesn't read the option first.
    if (msg == Msg::Set) {
        std::uint8_t byte = Twpp::readBoolValue(data) ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    const std::vector<bool> values = collectOption<bool>(host.scanner(), option);
    switch (msg) {
    case Msg::Get:
        return answer(data, boolEnumeration(cap, elementOr(values, 0), false));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(elementOr(values, 0))));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(elementOr(values, 1))));
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(elementOr(values, 1))));
    default:
        return badOperation();
    }
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const DiscardShape& shape) {
    static constexpr Twpp::Int32 kOn = -1;
    static constexpr Twpp::Int32 kOff = -2;
    const std::int32_t option = optionIdOf(host, shape.option);
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Set: {
        // Only -1 switches the option on. Any other number, such as 0 or 5, writes 0 just as -2
        // does.
        std::uint8_t byte = Twpp::readInt32ConstantValue(data) == kOn ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), Twpp::ConditionCode::BadValue);
    }
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data,
                      Twpp::createOneValue(
                          type, elementOr(collectOption<bool>(host.scanner(), option), 0) ? kOn : kOff));
    case Msg::GetDefault:
        // The default is fixed here and not taken from the driver's list, so GetDefault and Reset
        // answer alike for every scanner.
        return answer(data, Twpp::createOneValue(type, kOff));
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, kOff));
    default:
        return badOperation();
    }
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const OnOffShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Set:
    case Msg::Reset: {
        // The message is tested first, so a Reset writes 0 without reading the application's
        // container. In a Set any nonzero number counts as on: 7 writes 1.
        std::uint8_t byte = (msg == Msg::Set && Twpp::readInt32Value(data) != 0) ? 1 : 0;
        return statusResult(setOption(host.scanner(), option, &byte), shape.refusal);
    }
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(
            data, Twpp::createOneValue(
                      type, Twpp::Int32(elementOr(collectOption<bool>(host.scanner(), option), 0) ? 1 : 0)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Int32(0)));
    default:
        return badOperation();
    }
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const IntListShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    // The values are read ahead of the write because Reset takes the driver's default from index
    // 1.
    const std::vector<std::int32_t> values = collectOption<std::int32_t>(host.scanner(), option);
    if (msg == Msg::Set || msg == Msg::Reset) {
        std::int32_t value = msg == Msg::Set ? Twpp::readInt32Value(data) : elementOr(values, 1);
        return statusResult(setOption(host.scanner(), option, &value), Twpp::ConditionCode::BadValue);
    }
    if (!isGetMessage(msg)) return badOperation();
    const std::vector<std::int32_t> items = listItems(values);
    const std::int32_t current = elementOr(values, 0);
    const std::int32_t defaultValue = elementOr(values, 1);
    // The indexes are positions in the item list, found by value: with items 1, 2, 4 and current 4
    // the index is 2.
    const std::uint32_t currentIndex = firstIndexOf(items, current);
    const std::uint32_t defaultIndex = firstIndexOf(items, defaultValue);
    if (shape.asUnsigned) {
        // Converting after the search keeps the indexes valid, since the order stays the same. A
        // negative item wraps: -1 becomes 4294967295.
        std::vector<Twpp::UInt32> unsignedItems(items.begin(), items.end());
        return answerList<Twpp::UInt32>(msg, data,
                                        {cap, unsignedItems, static_cast<Twpp::UInt32>(current),
                                         static_cast<Twpp::UInt32>(defaultValue), currentIndex,
                                         defaultIndex});
    }
    return answerList<Twpp::Int32>(msg, data,
                                   {cap, items, current, defaultValue, currentIndex, defaultIndex});
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const TextShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    const std::string text = elementOr(collectOption<std::string>(host.scanner(), option), 0);
    Capability built = Twpp::createOneValue(Twpp::CapType(cap), rawStr255(text, shape.limit));
    // The text in the application's container is never read and no option is written; Set and
    // Reset differ from the other messages only in how the answer is handed back.
    if (msg == Msg::Set || msg == Msg::Reset) return answerKeepingAppContainer(data, std::move(built));
    return answer(data, std::move(built));
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const MappedListShape& shape) {
    const std::int32_t option = optionIdOf(host, shape.option);
    std::vector<std::int32_t> values;
    // When a Set skips this read the list stays empty, and elementOr below still runs on it; its
    // result is then replaced by the application's value.
    if (msg != Msg::Set || shape.readsBeforeSet) values = collectOption<std::int32_t>(host.scanner(), option);
    // With AnswerDefault a Reset skips the write block and goes on to answerList, which therefore
    // has to handle Reset as well as the Get messages.
    const bool resetWrites = msg == Msg::Reset && shape.reset != MappedListReset::AnswerDefault;
    if (msg == Msg::Set || resetWrites) {
        std::int32_t driverValue = elementOr(values, 1);
        if (msg == Msg::Set)
            driverValue = shape.driverOf(shape.readSet(data));
        else if (shape.reset == MappedListReset::WriteMappedDefault)
            driverValue = shape.driverOf(shape.twainOf(driverValue));
        // Logged before the write, so a value the driver refuses is logged too.
        if (shape.logWrite) shape.logWrite(host, driverValue);
        const std::int32_t status = setOption(host.scanner(), option, &driverValue);
        // The answer is mapped back from the value written, not copied from the request, so the
        // application sees what its value became.
        if (msg == Msg::Set ? shape.setAnswers : shape.reset == MappedListReset::WriteDefault)
            return answerWhenAccepted(data, status, Twpp::ConditionCode::BadValue,
                                      Twpp::createOneValue(Twpp::CapType(cap), shape.twainOf(driverValue)));
        return statusResult(status, Twpp::ConditionCode::BadValue);
    }
    const std::vector<std::int32_t> driverItems = listItems(values);
    std::vector<Twpp::UInt16> items;
    for (std::int32_t item : driverItems)
        items.push_back(shape.twainOf(item));
    const std::int32_t current = elementOr(values, 0);
    const std::int32_t defaultValue = elementOr(values, 1);
    // The indexes are searched among the driver's items because mapped items can repeat. If 3 and
    // 4 both map to 1, a current value of 4 has index 1, while a search in the mapped list 1, 1
    // would stop at 0.
    return answerList<Twpp::UInt16>(msg, data,
                                    {cap, items, shape.twainOf(current), shape.twainOf(defaultValue),
                                     firstIndexOf(driverItems, current),
                                     firstIndexOf(driverItems, defaultValue)});
}

Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const RangeShape& shape) {
    if (shape.value == RangeValue::Float) return answerRange<float>(host, cap, msg, data, shape);
    return answerRange<std::int32_t>(host, cap, msg, data, shape);
}

} // namespace caps
