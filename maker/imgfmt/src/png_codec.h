// PNG through libpng.
#pragma once

#include "codec.h"

namespace vl::imgfmt {

// Decodes into the sink: 1-bit grey as black-and-white, other grey as grey, colour as RGB or RGBA
// (palettes expanded, 16-bit samples reduced to 8). A null sink reads the header only. Throws 11 for
// damaged or truncated data.
PageInfo decodePng(const uint8_t* data, size_t size, PageSink* sink);

// Writes black-and-white as 1-bit grey, grey as 8-bit grey, BGR/RGB as RGB and BGRA/RGBA as RGBA,
// with the resolution in pHYs.
void encodePng(const ConstView& image, Resolution resolution, ByteSink& out);

} // namespace vl::imgfmt
