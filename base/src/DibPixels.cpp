/*
 * Turns stored bitmap rows into four-byte BGRA pixels. The constructor derives a shift and maximum
 * from each colour mask once; readRow then locates the row and picks the palette, mask or plain
 * byte path by bit count. Coordinates are not checked against width or height, so callers must
 * stay inside the picture.
 */
#include "DibPixels.h"

#include <cstring>

namespace vl {

ChannelMask ChannelMask::of(uint32_t mask) {
    ChannelMask channel;
    // Without this return the loop below would never find a set bit. For 0x07E0 it stops at shift
    // 5, giving maximum 63.
    if (mask == 0) return channel;
    channel.mask = mask;
    while (((mask >> channel.shift) & 1) == 0)
        ++channel.shift;
    channel.maximum = mask >> channel.shift;
    return channel;
}

bool masksAreValid(const ColourMasks& masks, uint32_t bitCount) {
    const uint32_t all[] = {masks.red, masks.green, masks.blue, masks.alpha};
    // Shifting in 64 bits keeps a bitCount of 32 defined.
    const uint64_t pixelBits = (uint64_t(1) << bitCount) - 1;
    uint32_t seen = 0;
    for (uint32_t mask : all) {
        if (mask == 0) continue;
        if ((mask & ~pixelBits) != 0 || (mask & seen) != 0) return false;
        const uint64_t run = mask >> ChannelMask::of(mask).shift;
        // A run 1011 is rejected, since 1011 & 1100 leaves 1000; 64 bits keep a full 32-bit mask
        // from wrapping.
        if ((run & (run + 1)) != 0) return false; // not one contiguous run of bits
        seen |= mask;
    }
    return true;
}

// The masks are read from layout_, which is declared first and so already filled, not from the
// moved-from parameter.
DibPixels::DibPixels(Layout layout)
    : layout_(std::move(layout)), red_(ChannelMask::of(layout_.masks.red)),
      green_(ChannelMask::of(layout_.masks.green)), blue_(ChannelMask::of(layout_.masks.blue)),
      alpha_(ChannelMask::of(layout_.masks.alpha)) {}

const uint8_t* DibPixels::row(uint32_t y) const {
    const uint32_t memoryRow = layout_.topDown ? y : layout_.height - 1 - y;
    return layout_.bits + memoryRow * layout_.stride;
}

void DibPixels::readRow(uint32_t y, uint32_t x0, uint32_t count, uint8_t* bgra) const {
    const uint8_t* in = row(y);
    if (layout_.bitCount <= 8) return readIndexed(in, x0, count, bgra);
    // 16-bit layouts must set useMasks, or they would fall through to the three-byte loop.
    if (layout_.useMasks) return readMasked(in, x0, count, bgra);
    if (layout_.bitCount == 32) {
        std::memcpy(bgra, in + size_t(x0) * 4, size_t(count) * 4);
        return;
    }
    in += size_t(x0) * 3;
    for (uint32_t x = 0; x < count; ++x, in += 3, bgra += 4) {
        bgra[0] = in[0];
        bgra[1] = in[1];
        bgra[2] = in[2];
        bgra[3] = 255;
    }
}

void DibPixels::readIndexed(const uint8_t* row, uint32_t x0, uint32_t count, uint8_t* bgra) const {
    const uint32_t bits = layout_.bitCount;
    const uint32_t perByte = 8 / bits;
    const uint32_t valueMask = (1u << bits) - 1;
    const auto& palette = layout_.palette;
    for (uint32_t i = 0; i < count; ++i, bgra += 4) {
        const uint32_t x = x0 + i;
        // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 reads byte 1 with shift 5.
        const uint32_t shift = (perByte - 1 - x % perByte) * bits;
        const uint32_t index = (row[x / perByte] >> shift) & valueMask;
        const RgbQuad colour = index < palette.size() ? palette[index] : RgbQuad{};
        bgra[0] = colour.blue;
        bgra[1] = colour.green;
        bgra[2] = colour.red;
        bgra[3] = 255;
    }
}

void DibPixels::readMasked(const uint8_t* row, uint32_t x0, uint32_t count, uint8_t* bgra) const {
    const uint32_t bytes = layout_.bitCount / 8;
    const uint8_t* in = row + size_t(x0) * bytes;
    for (uint32_t i = 0; i < count; ++i, in += bytes, bgra += 4) {
        uint32_t pixel = 0;
        for (uint32_t b = 0; b < bytes; ++b)
            pixel |= uint32_t(in[b]) << (8 * b);
        bgra[0] = blue_.scale(pixel);
        bgra[1] = green_.scale(pixel);
        bgra[2] = red_.scale(pixel);
        bgra[3] = alpha_.maximum ? alpha_.scale(pixel) : 255;
    }
}

} // namespace vl
