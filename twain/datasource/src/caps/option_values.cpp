/*
 * Turns the driver's untyped value reports into typed lists. collectOption puts a collector on its
 * stack and gives the driver its address along with the callback for T; the callback casts both
 * pointers back to that type, so callback and collector must always agree on T. The driver has to
 * finish reporting before finishOptionValues runs, since that call shapes the list from the
 * constraint and role values gathered so far. Writes go the other way through setOption, which
 * passes the caller's pointer on.
 */
#include "caps/option_values.h"

#include <cstring>

namespace caps {
namespace {

// Copies bytes, so the source needs no alignment, but T must be trivially copyable; OptionRecord
// takes this path too.
template <class T>
T readValue(const void* value) {
    T result{};
    std::memcpy(&result, value, sizeof(T));
    return result;
}
// A driver Bool is one byte and any nonzero byte means true; copying a byte such as 2 straight
// into a bool would be undefined.
template <>
bool readValue<bool>(const void* value) {
    return *static_cast<const std::uint8_t*>(value) != 0;
}
// The pointer leads to a std::string object, not to characters.
template <>
std::string readValue<std::string>(const void* value) {
    return *static_cast<const std::string*>(value);
}

// Roles are bits, so one report can fill several fields, such as current and default together.
template <class T>
bool storeValue(const void* value, std::int32_t roles, std::int32_t constraint, void* context) {
    auto& collector = *static_cast<OptionValueCollector<T>*>(context);
    // Recorded before the null test, so a report without a value still tells the constraint.
    collector.lastConstraint = constraint;
    if (!value) return true;
    const T v = readValue<T>(value);
    if (roles & vlsane::RoleCurrent) collector.current = v;
    if (roles & vlsane::RoleDefault) collector.defaultValue = v;
    if (roles & vlsane::RoleMinimum) collector.minimum = v;
    if (roles & vlsane::RoleMaximum) collector.maximum = v;
    // A step is never a list item, so it leaves before the append below.
    if (roles & vlsane::RoleStep) {
        collector.step = v;
        return true;
    }
    if (collector.values) collector.values->push_back(v);
    return true;
}

// Left without a body: a type lacking a specialization cannot be used with collectOption.
template <class T>
constexpr vlsane::OptionValueCallback callbackFor();
template <>
constexpr vlsane::OptionValueCallback callbackFor<bool>() {
    return &onBoolOptionValue;
}
template <>
constexpr vlsane::OptionValueCallback callbackFor<std::int32_t>() {
    return &onIntOptionValue;
}
template <>
constexpr vlsane::OptionValueCallback callbackFor<float>() {
    return &onFloatOptionValue;
}
template <>
constexpr vlsane::OptionValueCallback callbackFor<std::string>() {
    return &onStringOptionValue;
}
template <>
constexpr vlsane::OptionValueCallback callbackFor<OptionRecord>() {
    return &onRecordOptionValue;
}

} // namespace

bool onBoolOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector) {
    return storeValue<bool>(value, roles, constraint, collector);
}
bool onIntOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector) {
    return storeValue<std::int32_t>(value, roles, constraint, collector);
}
bool onFloatOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector) {
    return storeValue<float>(value, roles, constraint, collector);
}
bool onStringOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector) {
    return storeValue<std::string>(value, roles, constraint, collector);
}
bool onRecordOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector) {
    return storeValue<OptionRecord>(value, roles, constraint, collector);
}

// Without a scanner the list is still finished, so elements 0 and 1 are T's zero value.
template <class T>
std::vector<T> collectOption(vlsane::ScannerInterface* scanner, std::int32_t option,
                             std::int32_t* constraint) {
    std::vector<T> values;
    OptionValueCollector<T> collector;
    collector.values = &values;
    collector.constraintOut = constraint;
    if (scanner) scanner->enumerateOptionValues(option, callbackFor<T>(), &collector);
    finishOptionValues(collector);
    return values;
}

// The template body is in this source file, so other sources can link only against the types
// instantiated here.
template std::vector<bool> collectOption<bool>(vlsane::ScannerInterface*, std::int32_t, std::int32_t*);
template std::vector<std::int32_t> collectOption<std::int32_t>(vlsane::ScannerInterface*, std::int32_t,
                                                               std::int32_t*);
template std::vector<float> collectOption<float>(vlsane::ScannerInterface*, std::int32_t, std::int32_t*);
template std::vector<std::string> collectOption<std::string>(vlsane::ScannerInterface*, std::int32_t,
                                                             std::int32_t*);
template std::vector<OptionRecord> collectOption<OptionRecord>(vlsane::ScannerInterface*, std::int32_t,
                                                               std::int32_t*);

// The pointee must have the option's own type: callers pass a byte for Bool, an int32 or a float.
std::int32_t setOption(vlsane::ScannerInterface* scanner, std::int32_t option, void* value) {
    if (!scanner) return vlsane::StatusUnsupported;
    return scanner->setOptionValue(option, value);
}

} // namespace caps
