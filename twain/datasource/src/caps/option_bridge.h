// Driver options 0x8801-0x8848 offered one to one as custom capabilities: each option the driver
// describes gets the flags 0x1F and the handler of its kind, chosen by constraint and value type.
#pragma once

#include "caps/capability_host.h"

#include <cstdint>
#include <optional>

namespace caps {

enum class OptionCapabilityKind {
    IntListOption,
    Fix32ListOption,
    StringListOption,
    IntRangeOption,
    Fix32RangeOption,
    BoolOption,
    IntValueOption,
    Fix32ValueOption,
    StringValueOption,
};

constexpr std::uint16_t kFirstBridgedOption = 0x8801;
constexpr std::uint16_t kLastBridgedOption = 0x8848;

// The kind of an option from its descriptor; none for a range of another value type.
std::optional<OptionCapabilityKind> optionKindOf(std::int32_t valueType, std::int32_t constraint);

CapHandler makeOptionHandler(const HostPtr& host, OptionCapabilityKind kind, std::uint16_t option);

// Registers the bridged options the driver has, then the fixed custom capabilities.
void registerCustomCaps(const HostPtr& host, CapabilityRegistry& registry);

} // namespace caps
