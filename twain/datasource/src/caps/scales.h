// Scales between the driver's option ranges and the values TWAIN applications see, computed in
// single precision step by step as the driver's own tools do. A range whose minimum equals its
// maximum has no scale: callers answer a neutral value and refuse writes.
#pragma once

#include "twpp/types.h"

#include <cstdint>

namespace caps {

struct IntRange {
    std::int32_t minimum;
    std::int32_t maximum;
    bool empty() const { return minimum == maximum; }
};

// Brightness and contrast: the driver's range stretched onto -1000.0 .. 1000.0.
float brightnessOfDriver(std::int32_t driverValue, IntRange range); // 0 for an empty range
std::int32_t driverOfBrightness(float twainValue, IntRange range);
bool brightnessInRange(Twpp::Fix32 value);

// The maker's 10 .. 300 scale of option 0x8107.
std::uint32_t scale8107OfDriver(std::int32_t driverValue, IntRange range); // 10 for an empty range
std::int32_t driverOfScale8107(std::uint32_t twainValue, IntRange range);

// TWAIN filter values (0 red, 1 green, 2 blue, 3 none) and the driver's colour-filter values.
std::int32_t driverFilterOf(std::uint32_t twainFilter);
Twpp::UInt16 twainFilterOf(std::int32_t driverFilter);

} // namespace caps
