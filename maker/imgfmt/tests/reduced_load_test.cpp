// Reduced loading for thumbnails: a JPEG file decoded at 1/8, 1/4 or 1/2 holds what the whole
// decode holds averaged over the same blocks; every other file loads as it always does.
#include "ImgFmtTestSupport.h"
#include "LibjpegWriter.h"

#include <jpeglib.h>

#include <algorithm>

using namespace imgfmt_test;

namespace {

// A JPEG file as libjpeg alone writes it with its defaults at quality 90 and 300 dpi: components 1
// (grey), 3 (RGB) or 4 (CMYK). The picture is smooth shading with dark bars, as a scanned page has.
std::string plainJpeg(uint32_t width, uint32_t height, int components) {
    // One buffer serves every row: each call of the lambda overwrites it and returns its address,
    // so a row is valid only until the next one is asked for.
    std::vector<uint8_t> row(size_t(width) * components);
    LibjpegSettings settings;
    settings.width = width;
    settings.height = height;
    settings.components = components;
    settings.colorSpace = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    settings.xDpi = 300;
    settings.yDpi = 300;
    return libjpegFile(settings, [&](uint32_t y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The picture is cut into tiles 24 wide and 40 high, and a tile is dark when its
            // column and row numbers add up to a multiple of 7. Tile (0, 0) is dark, (1, 0) is
            // not, and (1, 6) is again. Dark values are 30 to 60 by component and the rest stay
            // within 150..249, so nothing overflows a byte.
            const bool ink = (x / 24 + y / 40) % 7 == 0;
            for (int c = 0; c < components; ++c)
                row[size_t(x) * components + c] =
                    ink ? uint8_t(30 + 10 * c) : uint8_t(150 + (x * (c + 1) + y * (3 - c % 3)) % 100);
        }
        return row.data();
    });
}

// Result starts at -1, so a value that was never set cannot pass for the 0 of success. The image
// is owned here and freed with the struct.
struct Loaded {
    int result = -1;
    Image image;
    uint32_t fullWidth = 0;
    uint32_t fullHeight = 0;
};

Loaded loadReduced(const std::string& path, uint32_t minSide, uint32_t type = 0) {
    Loaded loaded;
    VLImage raw = nullptr;
    loaded.result = VLImgFmt_LoadImageReduced(path.c_str(), minSide, type, 1, &loaded.fullWidth,
                                              &loaded.fullHeight, &raw);
    // On failure raw is still null and the handle stays empty, so callers check result before they
    // use the image.
    loaded.image.reset(raw);
    return loaded;
}

// The whole image averaged over factor x factor blocks (partial blocks at the right and bottom
// edges over the pixels they have), as a reduced decode should look.
std::vector<double> blockAverages(VLImage image, uint32_t factor, uint32_t* width, uint32_t* height) {
    const VLImageInfo info = infoOf(image);
    // Type 2 has one byte a pixel; any other type is read as three, so this suits only grey and
    // three-channel images. The sizes are rounded up: 601 x 803 at factor 8 gives 76 x 101 blocks.
    const uint32_t channels = info.type == 2 ? 1 : 3;
    *width = (info.width + factor - 1) / factor;
    *height = (info.height + factor - 1) / factor;
    std::vector<double> sums(size_t(*width) * *height * channels);
    std::vector<double> counts(size_t(*width) * *height);
    for (uint32_t y = 0; y < info.height; ++y) {
        const auto row = rowOf(image, y);
        for (uint32_t x = 0; x < info.width; ++x) {
            const size_t cell = size_t(y / factor) * *width + x / factor;
            // Counts the pixels a block really has. With a width of 601 the last block column is a
            // single pixel wide, and dividing by 64 would make it far too dark.
            counts[cell] += 1;
            for (uint32_t c = 0; c < channels; ++c)
                sums[cell * channels + c] += row[size_t(x) * channels + c];
        }
    }
    // The sums are interleaved by channel while a block has one count, hence i / channels.
    for (size_t i = 0; i < sums.size(); ++i)
        sums[i] /= counts[i / channels];
    return sums;
}

// One picture and the size asked for; minSide is the least the longer side may shrink to.
struct ReducedCase {
    const char* name;
    uint32_t width, height;
    int components;
    uint32_t minSide;
    uint32_t factor; // the reduction the case expects
};

void PrintTo(const ReducedCase& c, std::ostream* out) {
    *out << c.name;
}

class ReducedJpeg : public ::testing::TestWithParam<ReducedCase> {};

// The reference is the same file decoded whole and averaged in blocks, so the test judges the
// scaling alone and not the JPEG loss, which both decodes share.
TEST_P(ReducedJpeg, DecodesAtTheStrongestScaleThatKeepsTheSizeAndMatchesTheWholeDecode) {
    const ReducedCase& c = GetParam();
    const std::string path = testFolder() + "page.jpg";
    writeFile(path, plainJpeg(c.width, c.height, c.components));
    const Loaded loaded = loadReduced(path, c.minSide);
    ASSERT_EQ(loaded.result, 0);
    ASSERT_TRUE(loaded.image);
    // The full size reported is that of the file, whatever the scale of the image returned.
    EXPECT_EQ(loaded.fullWidth, c.width);
    EXPECT_EQ(loaded.fullHeight, c.height);

    const Image whole = load(path);
    ASSERT_TRUE(whole);
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<double> expected = blockAverages(whole.get(), c.factor, &width, &height);
    const VLImageInfo info = infoOf(loaded.image.get());
    // These stop the test on a mismatch, because the comparison below walks the expected values by
    // the reduced image's own rows.
    ASSERT_EQ(info.width, width);
    ASSERT_EQ(info.height, height);
    EXPECT_EQ(info.type, infoOf(whole.get()).type);
    EXPECT_GE(std::max(info.width, info.height), c.minSide);
    // The resolution shrinks with the picture (a CMYK file written by libjpeg has no JFIF density).
    uint32_t wholeDpi = 0;
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    VLBase_GetImageDpi(whole.get(), &wholeDpi, &yDpi);
    EXPECT_EQ(wholeDpi, c.components == 4 ? 0u : 300u);
    VLBase_GetImageDpi(loaded.image.get(), &xDpi, &yDpi);
    // Rounds to the nearest whole number: 300 dpi at 1/8 is 37.5 and gives (300 + 4) / 8 = 38. An
    // unknown resolution of 0 stays 0.
    EXPECT_EQ(xDpi, (wholeDpi + c.factor / 2) / c.factor);
    EXPECT_EQ(yDpi, xDpi);

    double total = 0;
    double worst = 0;
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (const uint8_t value : rowOf(loaded.image.get(), y)) {
            // i runs on across rows and channels, in step with the row-by-row, interleaved order
            // of blockAverages.
            const double difference = std::abs(double(value) - expected[i++]);
            total += difference;
            worst = std::max(worst, difference);
        }
    // libjpeg's reduced transforms keep a little more detail than a plain block mean (most at 1/2).
    EXPECT_LE(total / double(i), 3.0) << "mean difference from the block averages of the whole decode";
    // The mean catches a general shift in brightness or position, while this wider limit allows
    // single pixels to differ where a block straddles a bar's edge.
    EXPECT_LE(worst, 48.0) << "largest difference, at the edges of the dark bars";
}

// The first four cases sit on the limits for a longer side of 800: 1/8 gives exactly 100, which is
// enough for 100 but not for 101, so that takes 1/4. Likewise 1/2 gives 400, too small for 401, so
// the picture is decoded whole. The A4 page could shrink further and still exceed 120, but 1/8 is
// the strongest scale.
INSTANTIATE_TEST_SUITE_P(Scales, ReducedJpeg,
                         ::testing::Values(ReducedCase{"EighthWhenEightTimesLarger", 800, 600, 3, 100, 8},
                                           ReducedCase{"QuarterWhenNotEightTimesLarger", 800, 600, 3, 101, 4},
                                           ReducedCase{"Half", 800, 600, 3, 300, 2},
                                           ReducedCase{"WholeWhenSmallerThanTwice", 800, 600, 3, 401, 1},
                                           ReducedCase{"OddSizePortraitGrey", 601, 803, 1, 100, 8},
                                           ReducedCase{"Cmyk", 520, 392, 4, 64, 8},
                                           ReducedCase{"A4At300DpiForAThumbnail", 2480, 3508, 3, 120, 8}),
                         [](const ::testing::TestParamInfo<ReducedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReducedLoad, OtherFilesLoadTheirFirstPageWhole) {
    const std::string folder = testFolder();
    const Image first = makeImage(VLBASE_IMGTYPE_RGB, 640, 480, 256, 200);
    // Differs from the first page in size and type, so loading the wrong TIFF page would show.
    const Image second = makeImage(VLBASE_IMGTYPE_GRAY, 320, 200);
    const std::string png = folder + "page.png";
    const std::string tiff = folder + "pages.tif";
    ASSERT_EQ(VLImgFmt_SaveImage(first.get(), 0, nullptr, png.c_str()), 0);
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(tiff.c_str(), 0, &writer), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, first.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, second.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    for (const std::string& path : {png, tiff}) {
        SCOPED_TRACE(path);
        // For a JPEG of 640 x 480, a size of 60 would allow 1/8, as 640 / 8 = 80. These files must
        // still come back whole, with pixels equal to an ordinary load of the same type.
        const Loaded loaded = loadReduced(path, 60, VLBASE_IMGTYPE_RGB);
        ASSERT_EQ(loaded.result, 0);
        VLImage raw = nullptr;
        ASSERT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, VLBASE_IMGTYPE_RGB, 1, &raw), 0);
        const Image whole(raw);
        expectSamePixels(whole.get(), loaded.image.get());
        EXPECT_EQ(loaded.fullWidth, 640u);
        EXPECT_EQ(loaded.fullHeight, 480u);
    }
}

TEST(ReducedLoad, BadArgumentsMissingAndDamagedFilesGiveNoImage) {
    const std::string folder = testFolder();
    const std::string good = folder + "good.jpg";
    const std::string cut = folder + "cut.jpg";
    const std::string bytes = plainJpeg(640, 480, 3);
    writeFile(good, bytes);
    // Half a JPEG starts like a proper one and runs out during the picture. It has to be refused,
    // not returned partly decoded.
    writeFile(cut, bytes.substr(0, bytes.size() / 2));
    struct Case {
        const char* name;
        const char* path;
        uint32_t minSide;
        bool withImage;
        int result;
    } cases[] = {
        {"null path", nullptr, 60, true, VL_INVALID_ARG},
        {"no image out", good.c_str(), 60, false, VL_INVALID_ARG},
        {"size 0", good.c_str(), 0, true, VL_INVALID_ARG},
        {"missing file", "/nonexistent/page.jpg", 60, true, VL_FILE_NOT_EXIST},
        {"truncated JPEG", cut.c_str(), 60, true, VL_FILE_DATA_ERROR},
    };
    for (const Case& c : cases) {
        VLImage raw = nullptr;
        // 7 is a marker that fits none of the files, so any write to the sizes on a failed call
        // shows.
        uint32_t width = 7;
        uint32_t height = 7;
        EXPECT_EQ(
            VLImgFmt_LoadImageReduced(c.path, c.minSide, 0, 1, &width, &height, c.withImage ? &raw : nullptr),
            c.result)
            << c.name;
        EXPECT_EQ(raw, nullptr) << c.name;
        EXPECT_EQ(width, 7u) << c.name << ": the sizes are written only on success";
        // The checks above do not stop the loop, so an image returned against expectation is freed
        // here before the next case.
        VLBase_DestroyImage(raw);
    }
}

} // namespace
