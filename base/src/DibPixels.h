// Reading the rows of a device-independent bitmap as BGRA pixels, whatever its bit count, palette or
// colour masks. Used for packed DIBs and for bitmap sections alike.
#pragma once

#include "DibSection.h"

#include <cstdint>
#include <vector>

namespace vl {

// How one colour channel sits in a 16- or 32-bit pixel.
struct ChannelMask {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t maximum = 0; // the channel's largest value; 0 for an absent channel

    static ChannelMask of(uint32_t mask);
    uint8_t scale(uint32_t pixel) const {
        if (maximum == 0) return 0;
        const uint64_t value = (pixel & mask) >> shift;
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

// Whether masks are usable for pixels of `bitCount` bits: each channel one contiguous run of bits
// inside the pixel, and no two channels overlapping.
bool masksAreValid(const ColourMasks& masks, uint32_t bitCount);

// The default masks of an uncompressed 16-bit DIB (5 bits a channel).
constexpr ColourMasks kMasks555{0x7C00, 0x03E0, 0x001F, 0};

class DibPixels {
public:
    struct Layout {
        const uint8_t* bits = nullptr; // first memory row
        uint64_t stride = 0;           // bytes from one memory row to the next
        uint32_t width = 0;
        uint32_t height = 0;
        bool topDown = false;
        uint32_t bitCount = 0; // 1, 4, 8, 16, 24 or 32
        bool useMasks = false; // 16 and 32 bits: read through masks (else 24/32-bit BGR(A))
        ColourMasks masks;
        std::vector<RgbQuad> palette; // 1, 4 and 8 bits
    };

    explicit DibPixels(Layout layout);

    uint32_t width() const { return layout_.width; }
    uint32_t height() const { return layout_.height; }
    uint32_t bitCount() const { return layout_.bitCount; }

    // Reads `count` pixels of picture row y (counted from the top) from column x0 on, as blue,
    // green, red and a fourth byte: the alpha of the masks, the stored fourth byte of 32-bit
    // pixels without masks, 255 otherwise. Indices beyond the palette read as black.
    void readRow(uint32_t y, uint32_t x0, uint32_t count, uint8_t* bgra) const;

    // Start of picture row y in memory.
    const uint8_t* row(uint32_t y) const;

private:
    void readIndexed(const uint8_t* row, uint32_t x0, uint32_t count, uint8_t* bgra) const;
    void readMasked(const uint8_t* row, uint32_t x0, uint32_t count, uint8_t* bgra) const;

    Layout layout_;
    ChannelMask red_, green_, blue_, alpha_;
};

} // namespace vl
