// JPEG files written by libjpeg alone, as an application would call it, so that the tests compare
// our reader and writer with the library's own way of doing the same work.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

struct LibjpegSettings {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3;
    J_COLOR_SPACE colorSpace = JCS_RGB;
    int quality = 90;
    uint16_t xDpi = 0; // both 0: no density written
    uint16_t yDpi = 0;
    bool progressive = false;
    bool arithmetic = false;
};

// row(y) gives the pixels of picture row y (top first) in the settings' colour space.
inline std::string libjpegFile(const LibjpegSettings& settings,
                               const std::function<JSAMPROW(uint32_t)>& row) {
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = settings.width;
    cinfo.image_height = settings.height;
    cinfo.input_components = settings.components;
    cinfo.in_color_space = settings.colorSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    if (settings.xDpi != 0 || settings.yDpi != 0) {
        cinfo.density_unit = 1;
        cinfo.X_density = settings.xDpi;
        cinfo.Y_density = settings.yDpi;
    }
    if (settings.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = settings.arithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row(cinfo.next_scanline)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return bytes;
}
