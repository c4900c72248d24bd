// The conversion of a scanned BMP file into another file format.
#ifndef VLSANE_CONVERT_H
#define VLSANE_CONVERT_H

#include <cstdint>

#include "sane_driver.h"

namespace vlsane {

// TWAIN file formats the conversion writes.
enum FileFormat : int32_t { FormatTiff = 0, FormatBmp = 2, FormatJfif = 4 };

// Reads the BMP at record.sourcePath and writes record.targetPath (replaced atomically).
// 0 done; StatusUnsupported for another format; StatusInvalid for a bad record;
// StatusIoError when a file cannot be read or written.
int32_t convertImageFile(const ConvertRecord& record);

} // namespace vlsane

#endif
