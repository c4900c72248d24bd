/*
 * Moves the four save parameters between the configuration and a plain struct, and picks the TIFF
 * compression tag for a page. The struct carries choice numbers, not tags: 2 in tiffCompBW becomes
 * tag 4.
 */
#include "SaveParams.h"

#include "ConfigAccess.h"

#include <VLBase.h>

namespace {
constexpr const char* kSection = "saveParam";
} // namespace

SaveParams readSaveParams() {
    // The struct's own initial values serve as fallbacks, so a default is changed in one place.
    const SaveParams defaults;
    SaveParams params;
    params.jpegQuality = getCfgInt(kSection, "jpegQuality", defaults.jpegQuality);
    params.tiffCompBW = getCfgInt(kSection, "tiffCompBW", defaults.tiffCompBW);
    params.tiffCompClr = getCfgInt(kSection, "tiffCompClr", defaults.tiffCompClr);
    params.tiffQuality = getCfgInt(kSection, "tiffQuality", defaults.tiffQuality);
    return params;
}

void writeSaveParams(const SaveParams& params) {
    setCfgInt(kSection, "jpegQuality", params.jpegQuality);
    setCfgInt(kSection, "tiffCompBW", params.tiffCompBW);
    setCfgInt(kSection, "tiffCompClr", params.tiffCompClr);
    setCfgInt(kSection, "tiffQuality", params.tiffQuality);
}

int32_t tiffCompressionFor(int pixelType, const SaveParams& params) {
    if (pixelType == VLBASE_IMGTYPE_BINARY) {
        if (params.tiffCompBW == 1) return kTiffCompressionLzw;
        if (params.tiffCompBW == 2) return kTiffCompressionCcittGroup4;
        return kTiffCompressionNone;
    }
    // Choice 2 means JPEG here but CCITT group 4 above, a method for black-and-white pages alone.
    if (params.tiffCompClr == 1) return kTiffCompressionLzw;
    if (params.tiffCompClr == 2) return kTiffCompressionJpeg;
    return kTiffCompressionNone;
}
