// Collecting a driver option's values: the driver reports each value through a callback with its
// role bits; the collector keeps current, default, minimum, maximum and step and the list items,
// and finishOptionValues shapes them into one list whose element 0 is the current value and
// element 1 the default, followed by minimum, maximum and step (no constraint, a range) or by
// the items (a list).
#pragma once

#include "sane_driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace caps {

using OptionRecord = vlsane::OptionRecord;

template <class T>
struct OptionValueCollector {
    T current{};
    T defaultValue{};
    T minimum{};
    T maximum{};
    T step{};
    std::int32_t lastConstraint = 0;
    std::vector<T>* values = nullptr;
    std::int32_t* constraintOut = nullptr;
};

bool onBoolOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector);
bool onIntOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector);
bool onFloatOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector);
bool onStringOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector);
bool onRecordOptionValue(const void* value, std::int32_t roles, std::int32_t constraint, void* collector);

template <class T>
void finishOptionValues(OptionValueCollector<T>& collector) {
    if (collector.constraintOut) *collector.constraintOut = collector.lastConstraint;
    if (!collector.values) return;
    std::vector<T>& values = *collector.values;
    if (collector.lastConstraint == vlsane::ConstraintNone ||
        collector.lastConstraint == vlsane::ConstraintRange) {
        values = {collector.current, collector.defaultValue, collector.minimum, collector.maximum,
                  collector.step};
        return;
    }
    values.insert(values.begin(), collector.defaultValue);
    values.insert(values.begin(), collector.current);
}

// The finished list of an option's values; a scanner that is missing reports nothing.
// `constraint` (optional) receives the constraint code the driver reported last (0 for none).
template <class T>
std::vector<T> collectOption(vlsane::ScannerInterface* scanner, std::int32_t option,
                             std::int32_t* constraint = nullptr);

// Element `index` of a collected list, or the type's zero when the list is shorter.
template <class T>
T elementOr(const std::vector<T>& values, std::size_t index) {
    return index < values.size() ? values[index] : T{};
}

// Items of a list option: the elements from 2 on.
template <class T>
std::vector<T> listItems(const std::vector<T>& values) {
    if (values.size() <= 2) return {};
    return std::vector<T>(values.begin() + 2, values.end());
}

// Hands one value to the driver; StatusUnsupported without a scanner.
std::int32_t setOption(vlsane::ScannerInterface* scanner, std::int32_t option, void* value);

} // namespace caps
