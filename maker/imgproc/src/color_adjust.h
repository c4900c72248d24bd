// Brightness, contrast and gamma through one lookup table for every colour byte.
#pragma once

#include "VLBase.h"

#include <array>
#include <cstdint>

namespace vl::imgproc {

using LookupTable = std::array<uint8_t, 256>;

// The table of brightness (-255..255), contrast (-127..127) and gamma (0.01..5, above 1 brightens),
// applied in that order; values outside the ranges are clamped. (0, 0, 1) gives the identity.
LookupTable adjustmentTable(int brightness, int contrast, float gamma);

// dst = table(src) for every colour byte; alpha is copied. dst is src or an image of its size and type.
void adjustColors(VLImage src, VLImage dst, const LookupTable& table);

} // namespace vl::imgproc
