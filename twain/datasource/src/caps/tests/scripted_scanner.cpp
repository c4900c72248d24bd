/*
 * Plays back scripted options as a driver would and records what is written to them. The
 * shorthands build an option's script, enumerateOptionValues feeds it entry by entry to the
 * callback, and setOptionValue decodes the raw pointer by the option's value type and logs the
 * write. An accepted write also changes the script, so a later enumeration reports the new current
 * value; a refused one leaves the script as it was.
 */
#include "scripted_scanner.h"

#include <cstring>

namespace caps_test {
namespace {

constexpr std::int32_t kList = vlsane::ConstraintList;
constexpr std::int32_t kRange = vlsane::ConstraintRange;
constexpr std::int32_t kNone = vlsane::ConstraintNone;

// Items once each, with the current and default roles on equal items; a current or default that
// is no item follows with the step bit, as the simulated driver reports lists.
template <class T>
std::vector<ReportedValue> listScript(const std::vector<T>& items, T current, T defaultValue) {
    std::vector<ReportedValue> script;
    // These flags let only the first of several equal items carry a role.
    bool currentSeen = false;
    bool defaultSeen = false;
    for (const T& item : items) {
        std::int32_t roles = 0;
        // The comma operator puts both assignments under the `if`. An item that is both current
        // and default gets both bits in one entry.
        if (item == current && !currentSeen) roles |= vlsane::RoleCurrent, currentSeen = true;
        if (item == defaultValue && !defaultSeen) roles |= vlsane::RoleDefault, defaultSeen = true;
        script.push_back({Value(item), roles, kList});
    }
    // Items {0, 1} with current 5 and default 0 give three entries: 0 as default, 1 without a
    // role, then 5 as current with the step bit. If current and default are both missing from the
    // items, two entries follow, even for the same value.
    if (!currentSeen) script.push_back({Value(current), vlsane::RoleCurrent | vlsane::RoleStep, kList});
    if (!defaultSeen) script.push_back({Value(defaultValue), vlsane::RoleDefault | vlsane::RoleStep, kList});
    return script;
}

// Reports five separate entries, one role each, even where values coincide; a current value equal
// to the minimum is still sent twice.
template <class T>
std::vector<ReportedValue> rangeScript(T min, T max, T step, T current, T defaultValue) {
    return {{Value(min), vlsane::RoleMinimum, kRange},
            {Value(max), vlsane::RoleMaximum, kRange},
            {Value(step), vlsane::RoleStep, kRange},
            {Value(current), vlsane::RoleCurrent, kRange},
            {Value(defaultValue), vlsane::RoleDefault, kRange}};
}

} // namespace

void ScriptedScanner::intValue(std::int32_t id, std::int32_t current, std::int32_t defaultValue) {
    // Replaces the whole option, which also resets `setStatus` to 0 and drops `adjust`. A test has
    // to set those two after calling a shorthand; this holds for the other shorthands as well.
    options[id] = {
        vlsane::ValueInt32,
        kNone,
        {{Value(current), vlsane::RoleCurrent, kNone}, {Value(defaultValue), vlsane::RoleDefault, kNone}}};
}
void ScriptedScanner::intList(std::int32_t id, std::vector<std::int32_t> items, std::int32_t current,
                              std::int32_t defaultValue) {
    options[id] = {vlsane::ValueInt32, kList, listScript(items, current, defaultValue)};
}
void ScriptedScanner::intRange(std::int32_t id, std::int32_t min, std::int32_t max, std::int32_t step,
                               std::int32_t current, std::int32_t defaultValue) {
    options[id] = {vlsane::ValueInt32, kRange, rangeScript(min, max, step, current, defaultValue)};
}
void ScriptedScanner::floatList(std::int32_t id, std::vector<float> items, float current,
                                float defaultValue) {
    options[id] = {vlsane::ValueFloat, kList, listScript(items, current, defaultValue)};
}
void ScriptedScanner::floatRange(std::int32_t id, float min, float max, float step, float current,
                                 float defaultValue) {
    options[id] = {vlsane::ValueFloat, kRange, rangeScript(min, max, step, current, defaultValue)};
}
void ScriptedScanner::boolValue(std::int32_t id, bool current, bool defaultValue) {
    options[id] = {
        vlsane::ValueBool,
        kNone,
        {{Value(current), vlsane::RoleCurrent, kNone}, {Value(defaultValue), vlsane::RoleDefault, kNone}}};
}
void ScriptedScanner::stringValue(std::int32_t id, const std::string& current) {
    // The one text given is reported as both the current and the default value.
    options[id] = {
        vlsane::ValueString,
        kNone,
        {{Value(current), vlsane::RoleCurrent, kNone}, {Value(current), vlsane::RoleDefault, kNone}}};
}

// Returns the values only. For a sign-in record that is the placeholder 0, and its bytes have to
// be read from `writes`.
std::vector<Value> ScriptedScanner::writesOf(std::int32_t id) const {
    std::vector<Value> values;
    for (const OptionWrite& write : writes)
        if (write.option == id) values.push_back(write.value);
    return values;
}

bool ScriptedScanner::imageParams(vlsane::ImageParams* out, std::size_t*, std::int32_t* dpi) {
    // On false the output arguments stay untouched. The size argument is never filled in.
    if (!hasParams) return false;
    if (out) *out = params;
    if (dpi) *dpi = paramsDpi;
    return true;
}

bool ScriptedScanner::queryOptionDescriptor(std::int32_t option, std::int32_t* valueType,
                                            std::int32_t* constraint, std::intptr_t) {
    const auto it = options.find(option);
    if (it == options.end()) return false;
    if (valueType) *valueType = it->second.valueType;
    if (constraint) *constraint = it->second.constraint;
    return true;
}

bool ScriptedScanner::writeOptionString(std::int32_t, const char* text, std::int32_t* length) {
    // Takes exactly `*length` bytes, so the text needs no terminator and may contain zeros. The
    // length is read unconditionally, so the caller must supply it. The write lands in
    // `textWrites`, without its option id, and not in `writes`.
    textWrites.emplace_back(text, static_cast<std::size_t>(*length));
    return textWriteResult;
}

std::int32_t ScriptedScanner::enumerateOptionValues(std::int32_t option, vlsane::OptionValueCallback callback,
                                                    void* context) {
    const auto it = options.find(option);
    if (it == options.end()) return vlsane::StatusUnsupported;
    // The callback must not write to the same option: makeCurrent may append to this vector and
    // invalidate the loop.
    for (const ReportedValue& reported : it->second.script) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>) {
                    // A bool crosses the interface as one byte of 0 or 1, the same width
                    // setOptionValue reads back. The pointer is good only during the callback.
                    const std::uint8_t byte = value ? 1 : 0;
                    callback(&byte, reported.roles, reported.constraint, context);
                } else {
                    // Passes the address of the held value itself, so a string option hands over a
                    // `std::string*`, not characters.
                    callback(&value, reported.roles, reported.constraint, context);
                }
            },
            reported.value);
    }
    return 0;
}

std::int32_t ScriptedScanner::setOptionValue(std::int32_t option, void* value) {
    const auto it = options.find(option);
    // A write to an option without a script is still recorded, read as an Int32.
    std::int32_t valueType = it == options.end() ? vlsane::ValueInt32 : it->second.valueType;
    OptionWrite write{option, Value(std::int32_t(0)), {}};
    // These two ids take a raw block of 64 bytes, which the caller's buffer must hold. They leave
    // before `adjust` and makeCurrent, so neither applies to them.
    if (option == 0x9900 || option == 0x9901) {
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        write.record.assign(bytes, bytes + 64);
        writes.push_back(write);
        return it == options.end() ? 0 : it->second.setStatus;
    }
    // Runs before decoding, so the changed value is what gets recorded, and the caller finds it in
    // its own buffer too.
    if (it != options.end() && it->second.adjust) it->second.adjust(value);
    switch (valueType) {
    case vlsane::ValueBool: {
        // A byte other than 0 and 1 is kept as a number, so that tests see it was not normalised.
        const std::uint8_t byte = *static_cast<const std::uint8_t*>(value);
        write.value = byte <= 1 ? Value(byte == 1) : Value(std::int32_t(byte));
        break;
    }
    case vlsane::ValueFloat: {
        float f = 0;
        // Copied bytewise, since a `void*` promises neither alignment nor type; the Int32 case
        // does the same.
        std::memcpy(&f, value, sizeof f);
        write.value = f;
        break;
    }
    case vlsane::ValueString:
        // The pointer must be to a `std::string`, matching what enumeration passes out.
        write.value = *static_cast<const std::string*>(value);
        break;
    default: {
        std::int32_t i = 0;
        std::memcpy(&i, value, sizeof i);
        write.value = i;
        break;
    }
    }
    // Recorded before the status is considered, so a test can see a value that the driver was
    // handed and refused.
    writes.push_back(write);
    if (it == options.end()) return 0;
    if (it->second.setStatus == 0) makeCurrent(it->second, write.value);
    return it->second.setStatus;
}

void ScriptedScanner::makeCurrent(ScriptedOption& option, const Value& value) {
    bool placed = false;
    for (ReportedValue& reported : option.script) {
        // The old current entry stays in the script and loses only this bit; a range's former
        // current value is then reported with no role.
        reported.roles &= ~vlsane::RoleCurrent;
        // Only a true list item can take the role over; entries with the step bit are values
        // outside the list. Comparing variants also compares types, so an Int32 1 does not match a
        // bool true.
        if (!placed && reported.value == value && !(reported.roles & vlsane::RoleStep) &&
            option.constraint == vlsane::ConstraintList) {
            reported.roles |= vlsane::RoleCurrent;
            placed = true;
        }
    }
    if (placed) return;
    // For a list {0, 1}, writing 5 appends 5 as current with the step bit; writing 1 afterwards
    // moves the role to the item and leaves 5 behind with the step bit alone. Ranges and plain
    // values get a new entry on each accepted write.
    const std::int32_t roles =
        vlsane::RoleCurrent | (option.constraint == vlsane::ConstraintList ? vlsane::RoleStep : 0);
    option.script.push_back({value, roles, option.constraint});
}

} // namespace caps_test
