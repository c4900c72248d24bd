// Lossless formats give back every pixel; lossy ones stay close; resolution survives.
#include "ImgFmtTestSupport.h"
#include "pdf_document.h"

using namespace imgfmt_test;

namespace {

// One row of the table below. `name` becomes part of the test's name, so it must be unique in the
// table and made of letters and digits. `fileType` 0 leaves the format to the suffix; a non-zero
// value overrides it, as TiffByTypeUnderPdfName does by writing TIFF data to a .pdf name.
struct LosslessCase {
    const char* name;
    const char* suffix;
    uint32_t fileType;
    uint32_t tiffCompression;
    uint32_t pixelType;
    uint32_t levels; // distinct values per channel in the picture
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failure prints the raw bytes of the case.
void PrintTo(const LosslessCase& c, std::ostream* out) {
    *out << c.name;
}

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, GivesBackEveryPixelOfTheTypeItHolds) {
    const LosslessCase& c = GetParam();
    const std::string path = testFolder() + "page" + c.suffix;
    // An odd width exercises row padding and the partial last byte of black-and-white rows.
    Image original = makeImage(c.pixelType, 37, 23, c.levels);
    VLImgFmtSaveInfo info{90, c.tiffCompression, 80};
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), c.fileType, &info, path.c_str()), 0);

    // Asking for the type that was saved puts both images in the same channel order, so the
    // comparison needs no conversion of its own.
    Image loaded = load(path, c.pixelType);
    ASSERT_TRUE(loaded);
    expectSamePixels(original.get(), loaded.get());
}

// Pixel types run 1 black-and-white, 2 grey, 3 BGR, 4 RGB, 5 BGRA, 6 RGBA. A GIF palette has at
// most 256 entries: 256 grey levels just fit, while colour is held to 6 levels per channel, 6 x 6
// x 6 = 216 colours. With more colours the picture would be quantised and belong in the lossy
// table.
const LosslessCase kLosslessCases[] = {
    {"BmpBinary", ".bmp", 0, 0, 1, 256},      {"BmpGrey", ".bmp", 0, 0, 2, 256},
    {"BmpBgr", ".bmp", 0, 0, 3, 256},         {"BmpRgb", ".bmp", 0, 0, 4, 256},
    {"BmpBgra", ".bmp", 0, 0, 5, 256},        {"BmpRgba", ".bmp", 0, 0, 6, 256},
    {"PngBinary", ".png", 0, 0, 1, 256},      {"PngGrey", ".png", 0, 0, 2, 256},
    {"PngBgr", ".png", 0, 0, 3, 256},         {"PngRgb", ".png", 0, 0, 4, 256},
    {"PngBgra", ".png", 0, 0, 5, 256},        {"PngRgba", ".png", 0, 0, 6, 256},
    {"TiffNoneBinary", ".tif", 0, 1, 1, 256}, {"TiffNoneGrey", ".tif", 0, 1, 2, 256},
    {"TiffNoneRgb", ".tif", 0, 1, 4, 256},    {"TiffNoneRgba", ".tif", 0, 1, 6, 256},
    {"TiffLzwBinary", ".tif", 0, 5, 1, 256},  {"TiffLzwGrey", ".tif", 0, 5, 2, 256},
    {"TiffLzwBgr", ".tif", 0, 5, 3, 256},     {"TiffLzwRgb", ".tif", 0, 5, 4, 256},
    {"TiffLzwBgra", ".tif", 0, 5, 5, 256},    {"TiffLzwRgba", ".tif", 0, 5, 6, 256},
    {"TiffG4Binary", ".tif", 0, 4, 1, 256},   {"TiffByTypeUnderPdfName", ".pdf", 4, 5, 4, 256},
    {"PpmRgb", ".ppm", 0, 0, 4, 256},         {"PpmBgr", ".ppm", 0, 0, 3, 256},
    {"PgmGrey", ".pgm", 0, 0, 2, 256},        {"PbmBinary", ".pbm", 0, 0, 1, 256},
    {"GifBinary", ".gif", 0, 0, 1, 256},      {"GifGrey", ".gif", 0, 0, 2, 256},
    {"GifFewColours", ".gif", 0, 0, 4, 6},    {"OfdBinary", ".ofd", 0, 0, 1, 256},
};

INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip, ::testing::ValuesIn(kLosslessCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    const char* suffix;
    uint32_t fileType;
    uint32_t tiffCompression;
    uint32_t pixelType;
    // In decibels, and the result must lie above it. With a peak of 255, 38 dB is a mean square
    // error of about 10, or some 3 levels per sample; 26 dB is about 13 levels.
    double minimumPsnr;
};

void PrintTo(const LossyCase& c, std::ostream* out) {
    *out << c.name;
}

class LossyRoundTrip : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyRoundTrip, StaysCloseToTheOriginal) {
    const LossyCase& c = GetParam();
    const std::string path = testFolder() + "page" + c.suffix;
    Image original = makeGradient(c.pixelType, 160, 120);
    // A PDF page is measured in points, so its pixel size depends on resolution: 160 px at 200 dpi
    // is 57.6 pt, which gives 160 px again when rendered at 200 dpi. Another value here would
    // break the size checks below for the PDF case.
    VLBase_SetImageDpi(original.get(), 200, 200);
    VLImgFmtSaveInfo info{90, c.tiffCompression, 90};
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), c.fileType, &info, path.c_str()), 0);

    Image loaded = load(path, c.pixelType);
    ASSERT_TRUE(loaded);
    // The sizes are asserted before the PSNR because that compares the two images pixel by pixel.
    ASSERT_EQ(infoOf(loaded.get()).width, 160u);
    ASSERT_EQ(infoOf(loaded.get()).height, 120u);
    EXPECT_GT(psnr(original.get(), loaded.get()), c.minimumPsnr);
}

// The GIF floor is the lowest because a colour gradient has to be squeezed into 256 palette
// entries.
const LossyCase kLossyCases[] = {
    {"JpegRgb", ".jpg", 0, 0, 4, 38},      {"JpegBgr", ".jpeg", 0, 0, 3, 38},
    {"JpegGrey", ".jpg", 0, 0, 2, 40},     {"TiffJpegRgb", ".tif", 0, 7, 4, 36},
    {"TiffJpegGrey", ".tif", 0, 7, 2, 38}, {"PdfRgb", ".pdf", 0, 0, 4, 34},
    {"OfdRgb", ".ofd", 0, 0, 4, 36},       {"GifQuantisedRgb", ".gif", 0, 0, 4, 26},
};

INSTANTIATE_TEST_SUITE_P(Formats, LossyRoundTrip, ::testing::ValuesIn(kLossyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pairs with unequal values catch a format that swaps the axes or stores one value for both.
struct ResolutionCase {
    const char* suffix;
    uint32_t xDpi;
    uint32_t yDpi;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) {
    *out << c.suffix << " " << c.xDpi << "x" << c.yDpi;
}

class ResolutionKept : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionKept, ByEveryFormatThatStoresIt) {
    const ResolutionCase& c = GetParam();
    const std::string path = testFolder() + "page" + c.suffix;
    Image original = makeImage(4, 150, 120);
    VLBase_SetImageDpi(original.get(), c.xDpi, c.yDpi);
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), 0, nullptr, path.c_str()), 0);

    Image loaded = load(path);
    ASSERT_TRUE(loaded);
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(loaded.get(), &x, &y);
    // The match is exact, so formats that store whole pixels per metre must round on the way back:
    // 300 dpi is stored as 11811 per metre, which is 299.9994 dpi and would be cut to 299.
    EXPECT_EQ(x, c.xDpi);
    EXPECT_EQ(y, c.yDpi);
}

INSTANTIATE_TEST_SUITE_P(Formats, ResolutionKept,
                         ::testing::Values(ResolutionCase{".jpg", 300, 300}, ResolutionCase{".jpg", 200, 100},
                                           ResolutionCase{".png", 300, 300}, ResolutionCase{".png", 600, 150},
                                           ResolutionCase{".tif", 300, 300}, ResolutionCase{".tif", 200, 100},
                                           ResolutionCase{".bmp", 300, 300}, ResolutionCase{".ofd", 300, 300},
                                           ResolutionCase{".ofd", 200, 100}),
                         [](const auto& info) {
                             // Skips the dot of the suffix, which a test name may not contain:
                             // ".jpg" at 200 by 100 becomes "jpg200x100".
                             return std::string(info.param.suffix + 1) + std::to_string(info.param.xDpi) +
                                    "x" + std::to_string(info.param.yDpi);
                         });

TEST(PdfPageSize, IsPixelsTimesSeventyTwoOverTheResolution) {
    const std::string path = testFolder() + "page.pdf";
    Image original = makeImage(2, 600, 300);
    VLBase_SetImageDpi(original.get(), 300, 150);
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), 0, nullptr, path.c_str()), 0);

    // 600 px at 300 dpi is 144 pt, 300 px at 150 dpi is 144 pt: rendered at 200 dpi, 400 x 400.
    VLImgFmtPdfReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenPdfReader(path.c_str(), &reader), 0);
    VLImage raw = nullptr;
    // The scales are pixels per point, so 144 pt x 200 / 72 = 400 px. Had the page been sized with
    // the horizontal resolution on both axes, its height would be 72 pt and come out as 200 px.
    ASSERT_EQ(VLImgFmt_LoadImageFromPdfReader(reader, 0, 200.0f / 72, 200.0f / 72, 0, 1, &raw), 0);
    Image page(raw);
    VLImgFmt_ClosePdfReader(reader);
    EXPECT_EQ(infoOf(page.get()).width, 400u);
    EXPECT_EQ(infoOf(page.get()).height, 400u);
}

// A page within a scanner's largest (A3 at 600 dpi) is rendered as asked; a larger one at the highest
// whole resolution in the same proportion that keeps it within that many pixels.
TEST(PdfPageSize, BeyondAScannersLargestPageTheResolutionIsLowered) {
    // Sizes round to the nearest pixel. With A3 at 600 dpi as the limit, 7016 x 9921 = 69,605,736
    // pixels, the 7000 pt square gets 85 dpi: 8264 x 8264 = 68,293,696 fits, but 86 dpi gives 8361
    // x 8361 = 69,906,321. At 200 x 100 dpi, half of 121 is 60.5 and goes down to 60, as 61 would
    // pass the limit. The last row shows that the area is limited, not the length of a side.
    struct Case {
        const char* name;
        double widthPoints, heightPoints, xDpi, yDpi;
        double fittedXDpi, fittedYDpi;
        uint32_t width, height;
    } cases[] = {
        {"A4 at 200 dpi", 595.28, 841.89, 200, 200, 200, 200, 1654, 2339},
        {"A3 at 600 dpi, the budget itself", 841.89, 1190.55, 600, 600, 600, 600, 7016, 9921},
        {"A3 at 601 dpi", 841.89, 1190.55, 601, 601, 600, 600, 7016, 9921},
        {"7000 pt square at 200 dpi", 7000, 7000, 200, 200, 85, 85, 8264, 8264},
        {"7000 pt square at 200 x 100 dpi", 7000, 7000, 200, 100, 121, 60, 11764, 5833},
        {"14400 x 10 pt at 600 dpi", 14400, 10, 600, 600, 600, 600, 120000, 83},
    };
    for (const Case& c : cases) {
        const vl::imgfmt::PageLayout fitted =
            vl::imgfmt::fitPageToBudget(c.widthPoints, c.heightPoints, c.xDpi, c.yDpi);
        EXPECT_EQ(fitted.xDpi, c.fittedXDpi) << c.name;
        EXPECT_EQ(fitted.yDpi, c.fittedYDpi) << c.name;
        EXPECT_EQ(fitted.width, c.width) << c.name;
        EXPECT_EQ(fitted.height, c.height) << c.name;
        // Widened before multiplying: sides such as 120000 x 40000 would wrap in 32 bits and could
        // pass as small.
        EXPECT_LE(uint64_t(fitted.width) * fitted.height, vl::imgfmt::kMaxRenderedPixels) << c.name;
    }
}

TEST(LoadImage, ConvertsToTheAskedTypeAndOrigin) {
    const std::string path = testFolder() + "page.png";
    Image original = makeImage(1, 20, 10);
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), 0, nullptr, path.c_str()), 0);

    VLImage raw = nullptr;
    ASSERT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 4, 2, &raw), 0);
    Image rgb(raw);
    EXPECT_EQ(infoOf(rgb.get()).type, 4u);
    EXPECT_EQ(infoOf(rgb.get()).origin, 2u);
    // Row 0 of the picture is the last row in memory; a set bit became white.
    for (uint32_t x = 0; x < 20; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
        const bool white = (rowOf(original.get(), 0)[x / 8] >> (7 - x % 8)) & 1;
        EXPECT_EQ(rowOf(rgb.get(), 0)[3 * x], white ? 255 : 0) << x;
    }
    uint8_t* data = nullptr;
    VLBase_GetImageData(rgb.get(), &data);
    // With the bottom row first, picture row 0 of 10 is memory row 9. The 60 bytes are 20 pixels
    // of 3 bytes, leaving out any row padding.
    EXPECT_EQ(0, std::memcmp(data + size_t(9) * infoOf(rgb.get()).widthStep, rowOf(rgb.get(), 0).data(), 60));
}

TEST(LoadImage, FillsOnlyTheRecordWithoutAnImage) {
    const std::string path = testFolder() + "page.tif";
    Image original = makeImage(2, 33, 17);
    ASSERT_EQ(VLImgFmt_SaveImage(original.get(), 0, nullptr, path.c_str()), 0);

    VLImageInfo info{};
    ASSERT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, &info, 0, 0, nullptr), 0);
    EXPECT_EQ(info.width, 33u);
    EXPECT_EQ(info.height, 17u);
    EXPECT_EQ(info.type, 2u);
    // 33 grey bytes rounded up to a multiple of four.
    EXPECT_EQ(info.widthStep, 36u);
    EXPECT_EQ(info.origin, 1u);
}

} // namespace
