// The benchmarks' yardstick for JPEG writing: libjpeg itself at the given quality with its defaults,
// a colour page's rows taken upright, into the destination the caller sets on the compressor.
#pragma once

#include "VLBase.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace vlbench {

template <typename SetDestination>
void plainJpegEncode(VLImage page, int quality, SetDestination setDestination) {
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(page, &info);
    VLBase_GetImageData(page, &pixels);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    setDestination(cinfo);
    cinfo.image_width = info.width;
    cinfo.image_height = info.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = info.type == VLBASE_IMGTYPE_BGR ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t y = cinfo.next_scanline;
        const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
        JSAMPROW row = pixels + static_cast<size_t>(memoryRow) * info.widthStep;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

} // namespace vlbench
