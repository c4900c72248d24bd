// The conversion of a scanned BMP file into another file format.
#ifndef VLSANE_CONVERT_H
#define VLSANE_CONVERT_H

#include <cstdint>
#include <vector>

#include "Raster.h"

#include "sane_driver.h"

namespace vlsane {

// TWAIN file formats the conversion writes.
enum FileFormat : int32_t { FormatTiff = 0, FormatBmp = 2, FormatJfif = 4 };

// Reads the BMP at record.sourcePath and writes record.targetPath (replaced atomically).
// 0 done; StatusUnsupported for another format; StatusInvalid for a bad record;
// StatusIoError when a file cannot be read or written.
int32_t convertImageFile(const ConvertRecord& record);

// Group 4 (CCITT T.6) data of a page, black-and-white (other pages are thresholded first), as
// one strip of all its rows with 0 = white as TIFF's default for fax data. False on failure.
bool encodeGroup4(const Raster& raster, std::vector<uint8_t>& out);

} // namespace vlsane

#endif
