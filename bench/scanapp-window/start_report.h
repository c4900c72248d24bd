// What the start probe tells the start benchmark about a program it was preloaded into.
#pragma once

#include <cstdint>

namespace vlbench {

struct StartReport {
    uint64_t shownAtNs = 0; // CLOCK_MONOTONIC when the first window had been shown and drawn
    uint32_t libraries = 0; // shared objects loaded then (the probe not counted)
    uint32_t width = 0;     // the window's size
    uint32_t height = 0;
};

} // namespace vlbench
