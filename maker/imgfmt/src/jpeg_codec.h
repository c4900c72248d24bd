// JPEG through libjpeg-turbo.
#pragma once

#include "codec.h"

#include <cstdio>

namespace vl::imgfmt {

// Decodes into the sink (grey or RGB); a null sink reads the header only. Throws 11 for damaged or
// truncated data.
PageInfo decodeJpeg(const uint8_t* data, size_t size, PageSink* sink);

// Encodes with the given quality (1-100) and resolution; black-and-white is written as grey and
// the alpha byte is dropped.
void encodeJpeg(const ConstView& image, Resolution resolution, int quality, FILE* out);
std::vector<uint8_t> encodeJpegToMemory(const ConstView& image, Resolution resolution, int quality);

// Decodes at the smallest of libjpeg's scales 1/8, 1/4 and 1/2 whose longer side stays at least
// minSide pixels (at full size when none does), into the sink: for pictures shown much smaller than
// the page, such as thumbnails. Answers the page as decoded, its resolution scaled with it; full
// receives the header of the page at full size. Throws 11 for damaged or truncated data.
PageInfo decodeJpegReduced(const uint8_t* data, size_t size, uint32_t minSide, PageSink& sink,
                           PageInfo& full);

} // namespace vl::imgfmt
