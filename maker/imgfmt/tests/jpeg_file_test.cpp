// A saved JPEG file holds exactly what libjpeg writes for the picture with its own defaults at the
// chosen quality and with the picture's resolution, however large the file grows.
#include "ImgFmtTestSupport.h"

#include <jpeglib.h>

using namespace imgfmt_test;

namespace {

struct JpegCase {
    const char* name;
    uint32_t pixelType;
    uint32_t origin;
    uint32_t width;
    uint32_t height;
    uint32_t quality;
};

void PrintTo(const JpegCase& c, std::ostream* out) {
    *out << c.name;
}

// libjpeg alone, as an application would call it: defaults, quality, density in dots per inch.
std::string plainLibjpeg(VLImage image, int quality) {
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(image, &info);
    VLBase_GetImageData(image, &pixels);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(image, &xDpi, &yDpi);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = info.width;
    cinfo.image_height = info.height;
    cinfo.input_components = info.type == VLBASE_IMGTYPE_GRAY ? 1 : 3;
    cinfo.in_color_space = info.type == VLBASE_IMGTYPE_GRAY  ? JCS_GRAYSCALE
                           : info.type == VLBASE_IMGTYPE_BGR ? JCS_EXT_BGR
                                                             : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = uint16_t(xDpi);
    cinfo.Y_density = uint16_t(yDpi);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t y = cinfo.next_scanline;
        const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
        JSAMPROW row = pixels + size_t(memoryRow) * info.widthStep;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return bytes;
}

class JpegFile : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegFile, HoldsWhatLibjpegWritesWithItsDefaults) {
    const JpegCase& c = GetParam();
    VLImage raw = nullptr;
    ASSERT_EQ(VLBase_CreateImage(c.width, c.height, c.pixelType, c.origin, &raw), 0);
    Image image(raw);
    // A busy picture, so that the large cases give files of megabytes.
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &data);
    uint32_t state = 12345;
    for (size_t i = 0; i < size_t(info.widthStep) * info.height; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = uint8_t(state >> 24);
    }
    VLBase_SetImageDpi(raw, 300, 300);

    const std::string path = testFolder() + "page.jpg";
    const VLImgFmtSaveInfo save{c.quality, VLIMGFMT_TIFF_LZW, 0};
    ASSERT_EQ(VLImgFmt_SaveImage(raw, 0, &save, path.c_str()), 0);
    std::ifstream file(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string expected = plainLibjpeg(raw, int(c.quality));
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the file differs from libjpeg's own output";
}

const JpegCase kJpegCases[] = {
    {"SmallColourTopDown", VLBASE_IMGTYPE_BGR, VLBASE_IMGORIGIN_TOP, 64, 48, 100},
    {"SmallRgbQuality75", VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, 64, 48, 75},
    {"GreyBottomUp", VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_BOTTOM, 300, 200, 100},
    {"LargeColourBottomUp", VLBASE_IMGTYPE_BGR, VLBASE_IMGORIGIN_BOTTOM, 1200, 900, 100},
};

INSTANTIATE_TEST_SUITE_P(Formats, JpegFile, ::testing::ValuesIn(kJpegCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
