#pragma once

#include <cstdint>

// Part of a look picture that stretches; right and bottom are exclusive.
struct StretchRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
