/*
 * Builds the image library's records for two kinds of writing. A new page takes its compression
 * and qualities from the save parameters; an in-place rewrite starts from the compression the file
 * already has and replaces it with LZW where the page or the writer cannot take it.
 */
#include "SaveRecord.h"

#include <VLBase.h>

namespace {

constexpr uint32_t kRewriteJpegQuality = 80;
constexpr uint16_t kResolutionUnitInch = 2;

// Brings 0 to 1 and 150 to 100; the cast is reached with a positive number.
uint32_t libraryQuality(int32_t quality) {
    if (quality < 1) return 1;
    if (quality > 100) return 100;
    return static_cast<uint32_t>(quality);
}

} // namespace

VLImgFmtSaveInfo saveRecordFor(int pixelType, const SaveParams& params) {
    // Zeroed first, so fields not set below reach the library as 0.
    VLImgFmtSaveInfo info{};
    info.jpegQuality = libraryQuality(params.jpegQuality);
    info.tiffCompression = static_cast<uint32_t>(tiffCompressionFor(pixelType, params));
    info.tiffJpegQuality = libraryQuality(params.tiffQuality);
    return info;
}

uint32_t keptTiffCompression(uint32_t fileCompression, int pixelType) {
    const bool blackAndWhite = pixelType == VLBASE_IMGTYPE_BINARY;
    switch (fileCompression) {
    case VLIMGFMT_TIFF_NONE:
    case VLIMGFMT_TIFF_CCITT_G4:
    case VLIMGFMT_TIFF_LZW:
    case VLIMGFMT_TIFF_JPEG:
        break;
    default: // a compression the writer does not offer
        return VLIMGFMT_TIFF_LZW;
    }
    // A group 4 file whose page has become grey ends as LZW; an LZW file stays LZW.
    if (fileCompression == VLIMGFMT_TIFF_CCITT_G4 && !blackAndWhite) return VLIMGFMT_TIFF_LZW;
    if (fileCompression == VLIMGFMT_TIFF_JPEG && blackAndWhite) return VLIMGFMT_TIFF_LZW;
    return fileCompression;
}

VLImgFmtTiffSaveInfo tiffRewriteRecordFor(uint32_t fileCompression, int pixelType, uint32_t xDpi,
                                          uint32_t yDpi) {
    VLImgFmtTiffSaveInfo info{};
    info.compression = keptTiffCompression(fileCompression, pixelType);
    info.jpegQuality = kRewriteJpegQuality;
    info.resolutionUnit = kResolutionUnitInch;
    info.xResolution = static_cast<float>(xDpi);
    info.yResolution = static_cast<float>(yDpi);
    return info;
}
