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

// Rows of pixels to draw into: a raster's (top-down, R, G, B) or some of a BMP's (bottom-up, B, G, R,
// padded). Only the rows [firstY, endY) and the columns [firstX, endX) exist; drawing is clipped to
// them. `width` is the page's, whatever part of it the canvas holds.
struct Canvas {
    uint8_t* anchor = nullptr; // column firstX of row anchorY
    int anchorY = 0;
    ptrdiff_t step = 0; // bytes from row y to row y + 1
    int firstY = 0;
    int endY = 0;
    int firstX = 0; // a multiple of 8 on a canvas of 1 bit
    int endX = 0;
    int width = 0;
    int bits = 24;
    bool bgr = false;

    uint8_t* row(int y) const { return anchor + (static_cast<ptrdiff_t>(y) - anchorY) * step; }
};

Canvas canvasOf(Raster& raster);
// The rows [firstY, endY) of a BMP's pixels, stored from `rows` on (row endY - 1 first).
Canvas bmpCanvas(uint8_t* rows, int firstY, int endY, int width, int bits);
// The columns [firstX, endX) of row y of a BMP's pixels, stored from `bytes` on (8 or 24 bits).
Canvas bmpSpanCanvas(uint8_t* bytes, int y, int firstX, int endX, int width, int bits);

Raster makeRaster(int width, int height, int bits, int dpi);
// Converts between 1, 8 and 24 bits (luminance for grey, threshold 128 for black-and-white).
Raster convertBits(const Raster& source, int bits);
// Stretches an 8- or 24-bit raster to width x height (bilinear); 1-bit rasters are converted to
// 8 bits first. The resolution tag is kept.
Raster scaleRaster(const Raster& source, int width, int height);

size_t bmpStride(int width, int bits);
size_t bmpPixelOffset(int bits); // headers and palette
size_t bmpFileSize(int width, int height, int bits);
// A BMP file of a white page; writeBlankBmp fills all bmpFileSize bytes at `out`.
void writeBlankBmp(uint8_t* out, int width, int height, int bits, int dpi);
std::vector<uint8_t> blankBmp(int width, int height, int bits, int dpi);
// Bytes of a BMP file: file header, info header, palette (1 and 8 bits), bottom-up rows.
std::vector<uint8_t> encodeBmp(const Raster& raster);
// Reads a BMP file of 1, 8 or 24 bits (uncompressed); false when it is not one.
bool decodeBmp(const uint8_t* bytes, size_t length, Raster& raster);
// Reads a binary PBM (P4), PGM (P5) or PPM (P6) file (8 bits per sample); false when it is not one.
bool loadPnm(const std::string& path, Raster& raster);

// Generated pages: lines of "text" the same on every page, then the page's own marks: a coloured
// block and, in the top band, the page number and the side. The marks lie in two bands of rows.
struct PageLayout {
    int bandRows = 0; // the mark band: rows [0, bandRows)
    int lineHeight = 0;
    int margin = 0;
    int blockTop = 0; // the coloured block: rows [blockTop, blockBottom)
    int blockBottom = 0;
};
PageLayout pageLayout(int width, int height);
// Where the marks of a page of that size lie: rows [firstY, endY) and columns [firstX, endX), within
// the page and not empty. The marks fill these rectangles whole and are drawn nowhere else, so every
// row of one holds the same pixels there, whatever the page and side; the bands of rows of two of
// them may meet on a small page.
struct MarkArea {
    int firstY = 0;
    int endY = 0;
    int firstX = 0;
    int endX = 0;
};
std::vector<MarkArea> pageMarkAreas(int width, int height);
void drawPageBody(const Canvas& canvas, int height);
void drawPageMarks(const Canvas& canvas, int height, int page, int side);
Raster generatePage(int width, int height, int bits, int dpi, int page, int side);
Raster blankPage(int width, int height, int bits, int dpi);
bool readPageMark(const Raster& raster, int& page, int& side);

} // namespace vlsane

#endif
