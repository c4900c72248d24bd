// PPM, PGM and PBM (binary and plain): our own small codec.
#pragma once

#include "codec.h"
#include "file_format.h"

namespace vl::imgfmt {

// Decodes P1-P6 (maximum values up to 65535, scaled to 8 bits): PBM to black-and-white, PGM to grey,
// PPM to RGB. A null sink reads the header only. Throws 11 for damaged or truncated data.
PageInfo decodePnm(const uint8_t* data, size_t size, PageSink* sink);

// Writes the binary form of the given format (Ppm, Pgm or Pbm), converting the pixels to what it
// holds. PBM stores a set bit as black.
void encodePnm(const ConstView& image, FileFormat format, ByteSink& out);

} // namespace vl::imgfmt
