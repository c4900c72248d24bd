// The benchmarks' yardstick for multi-page TIFF writing: libtiff itself, every page LZW-compressed
// into the open file, rows turned from the scanner's BGR to the RGB a TIFF holds.
#pragma once

#include "VLBase.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <tiffio.h>

namespace vlbench {

// The strips the suite's TIFF writer makes for a colour page of this width: about 256 KiB of rows.
inline uint32_t libraryRowsPerStrip(uint32_t width) {
    return std::max<uint32_t>(1, (uint32_t(256) << 10) / (width * 3));
}

// Writes `pages` copies of a BGR page into the open file in strips of rowsPerStrip rows (0:
// libtiff's default). False when libtiff refuses a row or a directory.
inline bool writePlainLzwPages(TIFF* tiff, VLImage page, int pages, uint32_t rowsPerStrip) {
    uint8_t* pixels = nullptr;
    VLImageInfo info{};
    VLBase_GetImageData(page, &pixels);
    VLBase_GetImageInfo(page, &info);
    std::vector<uint8_t> row(size_t(info.width) * 3);
    for (int i = 0; i < pages; ++i) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, i ? FILETYPE_PAGE : 0);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, info.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, info.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(0));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, rowsPerStrip));
        for (uint32_t y = 0; y < info.height; ++y) {
            const uint8_t* from = pixels + size_t(y) * info.widthStep;
            for (uint32_t x = 0; x < info.width; ++x) {
                row[3 * x] = from[3 * x + 2];
                row[3 * x + 1] = from[3 * x + 1];
                row[3 * x + 2] = from[3 * x];
            }
            if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
        }
        if (!TIFFWriteDirectory(tiff)) return false;
    }
    return true;
}

} // namespace vlbench
