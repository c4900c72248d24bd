// A saved JPEG file holds exactly what libjpeg writes for the picture with its own defaults at the
// chosen quality and with the picture's resolution, however large the file grows. A loaded JPEG file
// holds exactly what libjpeg decodes from it, whichever way the library takes to the image (straight
// into its rows, or rows staged as the data fills them for a file small for its page).
#include "ImgFmtTestSupport.h"
#include "LibjpegWriter.h"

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
    LibjpegSettings settings;
    settings.width = info.width;
    settings.height = info.height;
    settings.components = info.type == VLBASE_IMGTYPE_GRAY ? 1 : 3;
    settings.colorSpace = info.type == VLBASE_IMGTYPE_GRAY  ? JCS_GRAYSCALE
                          : info.type == VLBASE_IMGTYPE_BGR ? JCS_EXT_BGR
                                                            : JCS_RGB;
    settings.quality = quality;
    settings.xDpi = uint16_t(xDpi);
    settings.yDpi = uint16_t(yDpi);
    return libjpegFile(settings, [&](uint32_t y) {
        const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
        return pixels + size_t(memoryRow) * info.widthStep;
    });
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

// ---- loading ----

enum class Coding { Baseline, Progressive, Arithmetic };

struct LoadCase {
    const char* name;
    int components; // 1 grey, 3 colour
    Coding coding;
    bool busy;       // noise; else one flat colour, which arithmetic coding packs into next to nothing
    uint32_t type;   // asked of the library; 0 the file's own
    uint32_t origin; // asked of the library
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr uint32_t kLoadWidth = 1000, kLoadHeight = 1400;

// The file written by libjpeg itself from a picture of the case's kind.
std::string jpegFileFor(const LoadCase& c) {
    std::vector<uint8_t> pixels(size_t(kLoadWidth) * kLoadHeight * size_t(c.components));
    uint32_t state = 777;
    for (uint8_t& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = c.busy ? uint8_t(state >> 24) : 200;
    }
    LibjpegSettings settings;
    settings.width = kLoadWidth;
    settings.height = kLoadHeight;
    settings.components = c.components;
    settings.colorSpace = c.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    settings.progressive = c.coding == Coding::Progressive;
    settings.arithmetic = c.coding == Coding::Arithmetic;
    return libjpegFile(
        settings, [&](uint32_t y) { return pixels.data() + size_t(y) * kLoadWidth * size_t(c.components); });
}

// What libjpeg decodes from the file, in picture order, rows packed (grey or RGB).
std::vector<uint8_t> libjpegDecode(const std::string& file, int& components) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    components = cinfo.output_components;
    const size_t stride = size_t(cinfo.output_width) * size_t(components);
    std::vector<uint8_t> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

class JpegLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(JpegLoad, GivesWhatLibjpegDecodes) {
    const LoadCase& c = GetParam();
    const std::string file = jpegFileFor(c);
    // The arithmetic cases stand for a file far smaller than its page.
    if (c.coding == Coding::Arithmetic) {
        ASSERT_LT(file.size() * 2048, size_t(kLoadWidth) * kLoadHeight * size_t(c.components));
    }
    const std::string path = testFolder() + "load.jpg";
    writeFile(path, file);
    int components = 0;
    const std::vector<uint8_t> expected = libjpegDecode(file, components);
    ASSERT_EQ(components, c.components);

    VLImage raw = nullptr;
    VLImageInfo reported{};
    ASSERT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, &reported, c.type, c.origin, &raw), 0);
    const Image image(raw);
    const VLImageInfo info = infoOf(raw);
    ASSERT_EQ(info.width, kLoadWidth);
    ASSERT_EQ(info.height, kLoadHeight);
    EXPECT_EQ(info.origin, c.origin);
    EXPECT_EQ(info.type, c.type            ? c.type
                         : components == 1 ? uint32_t(VLBASE_IMGTYPE_GRAY)
                                           : uint32_t(VLBASE_IMGTYPE_RGB));
    EXPECT_EQ(reported.widthStep, info.widthStep);
    const bool bgr = info.type == VLBASE_IMGTYPE_BGR;
    const size_t stride = size_t(kLoadWidth) * size_t(components);
    for (uint32_t y = 0; y < kLoadHeight; ++y) {
        std::vector<uint8_t> want(expected.begin() + ptrdiff_t(y * stride),
                                  expected.begin() + ptrdiff_t((y + 1) * stride));
        if (bgr)
            for (size_t x = 0; x < want.size(); x += 3)
                std::swap(want[x], want[x + 2]);
        ASSERT_EQ(rowOf(raw, y), want) << "row " << y;
    }
}

const LoadCase kLoadCases[] = {
    {"ColourOwnTypeTopDown", 3, Coding::Baseline, true, 0, VLBASE_IMGORIGIN_TOP},
    {"ColourRgbBottomUp", 3, Coding::Baseline, true, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_BOTTOM},
    {"ColourAsBgr", 3, Coding::Baseline, true, VLBASE_IMGTYPE_BGR, VLBASE_IMGORIGIN_TOP},
    {"GreyBottomUp", 1, Coding::Baseline, true, 0, VLBASE_IMGORIGIN_BOTTOM},
    {"ColourProgressive", 3, Coding::Progressive, true, 0, VLBASE_IMGORIGIN_TOP},
    // A few hundred bytes for megabytes of page: decoded into rows taken as the data fills them.
    {"FlatColourArithmetic", 3, Coding::Arithmetic, false, 0, VLBASE_IMGORIGIN_BOTTOM},
    {"FlatGreyArithmetic", 1, Coding::Arithmetic, false, 0, VLBASE_IMGORIGIN_TOP},
};

INSTANTIATE_TEST_SUITE_P(Pages, JpegLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
