// BMP (Windows bitmap files): our own small codec.
#pragma once

#include "codec.h"

namespace vl::imgfmt {

// Reads uncompressed 1, 4, 8, 16, 24 and 32-bit files and RLE4/RLE8, top-down or bottom-up. A 1-bit
// black-and-white palette gives black-and-white, a grey palette grey, 32 bits BGRA, anything else BGR.
// A null sink reads the header only. Throws 11 for damaged or truncated data.
PageInfo decodeBmp(const uint8_t* data, size_t size, PageSink* sink);

// Writes black-and-white as 1 bit, grey as 8 bits with a grey palette, BGR/RGB as 24 and BGRA/RGBA
// as 32 bits, bottom-up, with the resolution in pixels per metre.
void encodeBmp(const ConstView& image, Resolution resolution, ByteSink& out);

} // namespace vl::imgfmt
