// One scanned-looking A4 colour page at 300 dpi as the scanner delivers it (BGR, top-down): paper with
// a little noise and lines of dark text. Made once and kept for the whole program, so that every
// benchmark and its yardstick compress exactly the same pixels.
#pragma once

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <cstdint>
#include <cstdlib>

namespace vlbench {

constexpr uint32_t kA4Width = 2480, kA4Height = 3508; // A4 at 300 dpi

inline VLImage scannedA4Page() {
    static const vl::ImagePtr made = [] {
        VLImage image = nullptr;
        if (VLBase_CreateImage(kA4Width, kA4Height, VLBASE_IMGTYPE_BGR, VLBASE_IMGORIGIN_TOP, &image) !=
            VL_OK)
            std::abort();
        uint8_t* data = nullptr;
        VLImageInfo info{};
        VLBase_GetImageData(image, &data);
        VLBase_GetImageInfo(image, &info);
        uint32_t noise = 1;
        for (uint32_t y = 0; y < kA4Height; ++y) {
            uint8_t* row = data + size_t(y) * info.widthStep;
            for (uint32_t x = 0; x < kA4Width; ++x) {
                noise = noise * 1664525 + 1013904223;
                const bool text = (y / 40) % 3 == 0 && (x / 7 + y / 11) % 5 < 2;
                const uint8_t level = text ? 30 : uint8_t(226 + (noise >> 30));
                row[3 * x] = uint8_t(level - 6);
                row[3 * x + 1] = level;
                row[3 * x + 2] = uint8_t(level + 4);
            }
        }
        VLBase_SetImageDpi(image, 300, 300);
        return vl::ImagePtr(image);
    }();
    return made.get();
}

} // namespace vlbench
