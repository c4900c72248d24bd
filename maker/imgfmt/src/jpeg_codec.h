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

} // namespace vl::imgfmt
