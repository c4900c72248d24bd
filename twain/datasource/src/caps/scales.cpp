/*
 * Converts linearly between a driver's integer range and a fixed application scale, and maps
 * filter values through a small table. Each linear function takes the distance from one scale's
 * low end, divides by that scale's width, multiplies by the other width and adds the other low
 * end. Nothing here keeps state or clamps, so callers check limits first.
 */
#include "caps/scales.h"

#include "caps/capability_support.h"

namespace caps {
namespace {

constexpr float kBrightnessSpan = 2000.0f;
constexpr float kBrightnessLimit = 1000.0f;
constexpr float kScale8107Low = 10.0f;
constexpr float kScale8107Span = 290.0f;

struct FilterPair {
    std::uint32_t twain;
    std::int32_t driver;
};
//  TWAIN  driver
constexpr FilterPair kFilterTable[] = {
    {0, 1}, // red
    {1, 2}, // green
    {2, 3}, // blue
    {3, 0}, // none
};

// Nearest integer, halves away from zero: adding 0.5 and truncating would move every negative
// driver value one step towards zero and leave the bottom of a range such as -100..100 unreachable.
std::int32_t roundToDriver(float value) {
    return floatToInt32(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

} // namespace

// In a range of -100..100, driver value 50 gives 150 / 200 = 0.75, then 1500 - 1000 = 500.
float brightnessOfDriver(std::int32_t driverValue, IntRange range) {
    if (range.empty()) return 0.0f;
    const float offset = static_cast<float>(driverValue) - static_cast<float>(range.minimum);
    const float width = static_cast<float>(range.maximum) - static_cast<float>(range.minimum);
    const float ratio = offset / width;
    const float scaled = ratio * kBrightnessSpan;
    return scaled - kBrightnessLimit;
}

// The inverse: 500 gives 1500 / 2000 = 0.75, then 150 - 100 = 50. An empty range yields its
// minimum.
std::int32_t driverOfBrightness(float twainValue, IntRange range) {
    const float shifted = twainValue + kBrightnessLimit;
    const float ratio = shifted / kBrightnessSpan;
    const float width = static_cast<float>(range.maximum) - static_cast<float>(range.minimum);
    const float scaled = ratio * width;
    const float moved = scaled + static_cast<float>(range.minimum);
    return roundToDriver(moved);
}

bool brightnessInRange(Twpp::Fix32 value) {
    if (value.whole() > 1000 || value.whole() < -1000) return false;
    // Only the upper end needs the fraction test. Fix32 fractions count upwards, so -1000.5 has
    // the whole part -1001 and is already refused above, while -999.5 has -1000 and passes.
    return !(value.whole() == 1000 && value.frac() != 0);
}

// In a range of 0..100, driver value 50 gives 0.5 * 290 + 10 = 155.
std::uint32_t scale8107OfDriver(std::int32_t driverValue, IntRange range) {
    if (range.empty()) return static_cast<std::uint32_t>(kScale8107Low);
    const float offset = static_cast<float>(driverValue) - static_cast<float>(range.minimum);
    const float width = static_cast<float>(range.maximum) - static_cast<float>(range.minimum);
    const float ratio = offset / width;
    const float scaled = ratio * kScale8107Span;
    const float moved = scaled + kScale8107Low;
    return floatToUInt32(moved + 0.5f);
}

std::int32_t driverOfScale8107(std::uint32_t twainValue, IntRange range) {
    const float offset = static_cast<float>(twainValue) - kScale8107Low;
    const float ratio = offset / kScale8107Span;
    const float width = static_cast<float>(range.maximum) - static_cast<float>(range.minimum);
    const float scaled = ratio * width;
    const float moved = scaled + static_cast<float>(range.minimum);
    return roundToDriver(moved);
}

// An unknown filter falls back to the driver's 0, none; twainFilterOf likewise falls back to 3.
std::int32_t driverFilterOf(std::uint32_t twainFilter) {
    for (const FilterPair& pair : kFilterTable)
        if (pair.twain == twainFilter) return pair.driver;
    return 0;
}

Twpp::UInt16 twainFilterOf(std::int32_t driverFilter) {
    for (const FilterPair& pair : kFilterTable)
        if (pair.driver == driverFilter) return static_cast<Twpp::UInt16>(pair.twain);
    return 3;
}

} // namespace caps
