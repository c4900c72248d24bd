/*
 * Turns driver options into TWAIN capabilities of the same number. At registration each option in
 * the bridged id range is described by the scanner, optionKindOf classifies it by value type and
 * constraint, and makeOptionHandler binds an OptionHandler to it; the fixed custom capabilities
 * are added last. The kind is settled then, while the values are read from the driver again on
 * every message. The toItem and readForDriver overloads carry values between the two
 * representations, so the handler itself is written once for all types.
 */
#include "caps/option_bridge.h"

#include "caps/capability_support.h"
#include "caps/fixed_custom_caps.h"
#include "caps/option_values.h"
#include "text_codec.h"

#include <string>
#include <vector>

namespace caps {
namespace {

// Decides only how Get answers; the other messages are handled alike for all shapes.
enum class Shape { List, Range, Value, Bool };

struct KindRow {
    OptionCapabilityKind kind;
    std::int32_t constraint; // vlsane::OptionConstraint
    // The 0 rows are consulted only after no row matched the type exactly, so their place in the
    // table does not matter.
    std::int32_t valueType;  // 0: any other type
};

//  kind                                     constraint                 value type
constexpr KindRow kKindTable[] = {
    {OptionCapabilityKind::IntListOption, vlsane::ConstraintList, vlsane::ValueInt32},
    {OptionCapabilityKind::Fix32ListOption, vlsane::ConstraintList, vlsane::ValueFloat},
    // A list of bools reports one-byte values: read as text they would be taken for string objects.
    {OptionCapabilityKind::BoolOption, vlsane::ConstraintList, vlsane::ValueBool},
    {OptionCapabilityKind::StringListOption, vlsane::ConstraintList, 0},
    {OptionCapabilityKind::IntRangeOption, vlsane::ConstraintRange, vlsane::ValueInt32},
    {OptionCapabilityKind::Fix32RangeOption, vlsane::ConstraintRange, vlsane::ValueFloat},
    {OptionCapabilityKind::BoolOption, vlsane::ConstraintNone, vlsane::ValueBool},
    {OptionCapabilityKind::IntValueOption, vlsane::ConstraintNone, vlsane::ValueInt32},
    {OptionCapabilityKind::Fix32ValueOption, vlsane::ConstraintNone, vlsane::ValueFloat},
    {OptionCapabilityKind::StringValueOption, vlsane::ConstraintNone, 0},
};

// Folds any constraint other than list and range into none, so an option with an unfamiliar
// constraint is still offered as a plain value.
std::int32_t constraintClass(std::int32_t constraint) {
    if (constraint == vlsane::ConstraintList || constraint == vlsane::ConstraintRange) return constraint;
    return vlsane::ConstraintNone;
}

// The TWAIN item of each driver representation.
Twpp::Int32 toItem(std::int32_t value) {
    return value;
}
Twpp::Fix32 toItem(float value) {
    return Twpp::Fix32(value);
}
// The string goes from the driver's UTF-8 into the Str255 item; readForDriver does the reverse for
// strings.
Twpp::Str255 toItem(const std::string& value) {
    Twpp::Str255 text;
    utf8ToStr255(text, value);
    return text;
}
Twpp::Bool toItem(bool value) {
    return Twpp::Bool(value);
}

// The application's value in the driver's representation.
std::int32_t readForDriver(Capability& data, std::int32_t*) {
    return Twpp::readInt32Value(data);
}
float readForDriver(Capability& data, float*) {
    return Twpp::readFix32Value(data).toFloat();
}
std::string readForDriver(Capability& data, std::string*) {
    // Goes through wide text because the application's string and the driver's UTF-8 are different
    // encodings.
    return vlds::wideToNarrow(vlds::narrowToWide(Twpp::readStr255Value(data).str()), vlds::CodePage::Utf8);
}
// Returns a byte although the tag is bool, since bool options are written to the driver as one
// byte.
std::uint8_t readForDriver(Capability& data, bool*) {
    return Twpp::readBoolValue(data) ? 1 : 0;
}

template <class T>
using ItemOf = decltype(toItem(std::declval<T>()));

// T is the driver's representation. One object serves one option, and the registry calls it like a
// function; the call operator is const, so nothing is remembered between messages.
template <class T>
class OptionHandler {
public:
    OptionHandler(HostPtr host, Shape shape, std::uint16_t option)
        : m_host(std::move(host)), m_shape(shape), m_option(option) {}

    Result operator()(Msg msg, Capability& data) const {
        CapabilityHost& host = *m_host;
        logCapabilityOperation(host, m_option, msg);
        // The order is current, default, then for ranges minimum, maximum and step. This read also
        // precedes Set and Reset.
        const std::vector<T> values = collectOption<T>(host.scanner(), m_option);
        const Twpp::CapType cap = Twpp::CapType(m_option);
        switch (msg) {
        case Msg::Set: {
            // The type follows the overload: for bool it is a byte and for the others T itself, so
            // setOption gets the address of what the driver expects.
            auto driverValue = readForDriver(data, static_cast<T*>(nullptr));
            return statusResult(setOption(host.scanner(), m_option, &driverValue),
                                Twpp::ConditionCode::BadValue);
        }
        case Msg::Reset:
            return reset(elementOr(values, 1), data);
        case Msg::GetCurrent:
            return answer(data, Twpp::createOneValue(cap, toItem(elementOr(values, 0))));
        case Msg::GetDefault:
            return answer(data, Twpp::createOneValue(cap, toItem(elementOr(values, 1))));
        case Msg::Get:
            return get(values, data);
        default:
            return badOperation();
        }
    }

private:
    Result reset(T defaultValue, Capability& data) const {
        CapabilityHost& host = *m_host;
        // Bools need a branch of their own because the driver takes a byte. This branch returns
        // the status alone, while the other one also answers the value.
        if constexpr (std::is_same_v<T, bool>) {
            std::uint8_t byte = defaultValue ? 1 : 0;
            return statusResult(setOption(host.scanner(), m_option, &byte), Twpp::ConditionCode::BadValue);
        } else {
            T handed = defaultValue;
            const std::int32_t status = setOption(host.scanner(), m_option, &handed);
            // The answer is formed from handed after the write, and is meant for the container
            // only if the status is accepted.
            return answerWhenAccepted(data, status, Twpp::ConditionCode::BadValue,
                                      Twpp::createOneValue(Twpp::CapType(m_option), toItem(handed)));
        }
    }

    Result get(const std::vector<T>& values, Capability& data) const {
        const Twpp::CapType cap = Twpp::CapType(m_option);
        const T current = elementOr(values, 0);
        const T defaultValue = elementOr(values, 1);
        // Settled at compile time and before the shape is looked at: a bool is answered as an
        // enumeration whether the driver reports a list or no constraint.
        if constexpr (std::is_same_v<T, bool>) {
            return answer(data, boolEnumeration(m_option, current, defaultValue));
        } else {
            switch (m_shape) {
            case Shape::List: {
                const std::vector<T> items = listItems(values);
                std::vector<ItemOf<T>> converted;
                converted.reserve(items.size());
                for (const T& item : items)
                    converted.push_back(toItem(item));
                // Positions are looked up in items, not in converted, which is being moved away in
                // this same call. Both have the same order, so an index fits either: with items
                // 200, 300, 600 and current 300 it is 1.
                return answer(data, Twpp::createEnumerationFromList(cap, std::move(converted),
                                                                    firstIndexOf(items, current),
                                                                    firstIndexOf(items, defaultValue)));
            }
            case Shape::Range:
                // Keeps createRange from being instantiated for Str255 items. The kind table has
                // no string range, so this branch only completes the switch.
                if constexpr (std::is_same_v<T, std::string>) {
                    return badOperation();
                } else {
                    return answer(data, Twpp::createRange(cap, toItem(elementOr(values, 2)),
                                                          toItem(elementOr(values, 3)),
                                                          toItem(elementOr(values, 4)), toItem(current),
                                                          toItem(defaultValue)));
                }
            default:
                return answer(data, Twpp::createOneValue(cap, toItem(current)));
            }
        }
    }

    HostPtr m_host;
    Shape m_shape;
    std::uint16_t m_option;
};

} // namespace

// Tries an exact type first and the rows of type 0 second. A bool list thus becomes BoolOption, an
// unlisted type with a list becomes StringListOption, and a range of anything but Int32 or float
// yields nullopt.
std::optional<OptionCapabilityKind> optionKindOf(std::int32_t valueType, std::int32_t constraint) {
    const std::int32_t wanted = constraintClass(constraint);
    for (const KindRow& row : kKindTable)
        if (row.constraint == wanted && row.valueType == valueType) return row.kind;
    // Rows of value type 0 take every other type; a range has none.
    for (const KindRow& row : kKindTable)
        if (row.constraint == wanted && row.valueType == 0) return row.kind;
    return std::nullopt;
}

CapHandler makeOptionHandler(const HostPtr& host, OptionCapabilityKind kind, std::uint16_t option) {
    switch (kind) {
    case OptionCapabilityKind::IntListOption:
        return OptionHandler<std::int32_t>(host, Shape::List, option);
    case OptionCapabilityKind::Fix32ListOption:
        return OptionHandler<float>(host, Shape::List, option);
    case OptionCapabilityKind::StringListOption:
        return OptionHandler<std::string>(host, Shape::List, option);
    case OptionCapabilityKind::IntRangeOption:
        return OptionHandler<std::int32_t>(host, Shape::Range, option);
    case OptionCapabilityKind::Fix32RangeOption:
        return OptionHandler<float>(host, Shape::Range, option);
    case OptionCapabilityKind::BoolOption:
        return OptionHandler<bool>(host, Shape::Bool, option);
    case OptionCapabilityKind::IntValueOption:
        return OptionHandler<std::int32_t>(host, Shape::Value, option);
    case OptionCapabilityKind::Fix32ValueOption:
        return OptionHandler<float>(host, Shape::Value, option);
    case OptionCapabilityKind::StringValueOption:
        return OptionHandler<std::string>(host, Shape::Value, option);
    }
    // Reached only for a value outside the enumeration, and then gives an empty handler.
    return {};
}

void registerCustomCaps(const HostPtr& host, CapabilityRegistry& registry) {
    // The counter is wider than the 16-bit ids, so the loop would end even if the last id were
    // 0xFFFF.
    for (std::uint32_t id = kFirstBridgedOption; id <= kLastBridgedOption; ++id) {
        std::int32_t valueType = 0;
        std::int32_t constraint = 0;
        // Without a scanner, or for an option it does not describe, the id is skipped. The loop
        // goes on, so gaps in the numbering do no harm.
        if (!host->scanner() || !host->scanner()->queryOptionDescriptor(static_cast<std::int32_t>(id),
                                                                        &valueType, &constraint, 0))
            continue;
        const std::optional<OptionCapabilityKind> kind = optionKindOf(valueType, constraint);
        // An option that fits no kind is left unregistered instead of being offered in a wrong
        // shape.
        if (!kind) continue;
        const auto option = static_cast<std::uint16_t>(id);
        registry.add(option, kNegotiable, makeOptionHandler(host, *kind, option));
    }
    // Stands outside the loop and its checks, so the fixed capabilities are registered even when
    // no scanner is there.
    registerFixedCustomCaps(host, registry);
}

} // namespace caps
