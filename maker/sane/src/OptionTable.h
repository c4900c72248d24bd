// Reading and writing option values in the representations the callers pass.
#ifndef VLSANE_OPTION_TABLE_H
#define VLSANE_OPTION_TABLE_H

#include <cstdint>
#include <string>

#include "Config.h"
#include "sane_driver.h"

namespace vlsane {

// Reports the option's values through the callback as ScannerInterface::enumerateOptionValues
// describes; the spec is a copy, so no lock needs to be held.
void enumerateValues(const OptionSpec& option, OptionValueCallback callback, void* context);
// Reads one value in the option's representation from `value`, checks it against the constraint,
// moves a range value to its step and writes it back. Answers a DriverStatus; on success the
// option's current value is the new one, otherwise it is unchanged.
int32_t writeValue(OptionSpec& option, void* value);
// The backend's representations: Bool and Int32 as int32, float as float, strings in a buffer of
// BackendTextBytes bytes. Records are not offered there.
constexpr size_t BackendTextBytes = 256;
int32_t readForBackend(const OptionSpec& option, void* value);
int32_t writeFromBackend(OptionSpec& option, const void* value);
// A value as journal text.
std::string describeValue(const OptionSpec& option, const void* value);
void copyText(const std::string& text, char* buffer, size_t size);

} // namespace vlsane

#endif
