// Page pixels as the simulated scanner holds them, and their BMP and sample-file forms.
#ifndef VLSANE_RASTER_H
#define VLSANE_RASTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vlsane {

// Top-down rows without padding; 24 bits as R, G, B; 1 bit packed most significant bit first,
// 1 = white (as in a BMP with the palette black, white).
struct Raster {
    int width = 0;
    int height = 0;
    int bits = 24;
    int dpi = 200;
    std::vector<uint8_t> rows;

    size_t rowBytes() const { return (static_cast<size_t>(width) * bits + 7) / 8; }
    uint8_t grayAt(int x, int y) const; // luminance of a pixel
};

Raster makeRaster(int width, int height, int bits, int dpi);
// Converts between 1, 8 and 24 bits (luminance for grey, threshold 128 for black-and-white).
Raster convertBits(const Raster& source, int bits);

// Bytes of a BMP file: file header, info header, palette (1 and 8 bits), bottom-up rows.
std::vector<uint8_t> encodeBmp(const Raster& raster);
// Reads a BMP file of 1, 8 or 24 bits (uncompressed); false when it is not one.
bool decodeBmp(const uint8_t* bytes, size_t length, Raster& raster);
// Reads a binary PBM (P4), PGM (P5) or PPM (P6) file (8 bits per sample); false when it is not one.
bool loadPnm(const std::string& path, Raster& raster);

// Generated pages carry a mark in their top band: the page number and the side.
Raster generatePage(int width, int height, int bits, int dpi, int page, int side);
Raster blankPage(int width, int height, int bits, int dpi);
bool readPageMark(const Raster& raster, int& page, int& side);

} // namespace vlsane

#endif
