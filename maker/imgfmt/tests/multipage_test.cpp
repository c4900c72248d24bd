// Multi-page files keep their pages and the order they were written in.
#include "ImgFmtTestSupport.h"

using namespace imgfmt_test;

namespace {

// Three pages told apart by their sizes, all at 200 dpi so PDF pages render at their own size.
const uint32_t kSizes[][2] = {{64, 40}, {48, 80}, {96, 24}};
// Runs index for index with kSizes. Type 4 takes three bytes a pixel, type 1 one bit and type 2 is
// grey, so a writer has to change pixel layout between pages of one file.
const uint32_t kTypes[] = {4, 1, 2};

struct MultiPageCase {
    const char* suffix;
    // 0 leaves the format to the suffix. The .pdf case with 4 is written as TIFF under a PDF name
    // and is read back with type 0, so the reader has to cope with a suffix that does not match.
    uint32_t fileType;
};

// GoogleTest finds this by argument-dependent lookup and prints the suffix in failure messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const MultiPageCase& c, std::ostream* out) {
    *out << c.suffix;
}

// Holds no state, only the parameter. Its instantiated tests run under the prefix Formats/, so the
// plain TESTs of the same suite name further down do not clash with this fixture class.
class MultiPageWriter : public ::testing::TestWithParam<MultiPageCase> {};

TEST_P(MultiPageWriter, KeepsPageCountAndOrder) {
    const std::string path = testFolder() + "pages" + GetParam().suffix;
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), GetParam().fileType, &writer), 0);
    for (int i = 0; i < 3; ++i) {
        Image page = makeImage(kTypes[i], kSizes[i][0], kSizes[i][1], 256, 200);
        // The middle value is the TIFF compression: the one-bit page gets 4, the colour and grey
        // pages get 5, so it changes from page to page within one file.
        const VLImgFmtSaveInfo info{90, kTypes[i] == 1 ? 4u : 5u, 80};
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), &info), 0);
    }
    // Closing can still report a failure, so its result must be 0 before the file is opened for
    // reading.
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);

    VLImgFmtReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0);
    uint32_t count = 0;
    ASSERT_EQ(VLImgFmt_GetImagePageCount(reader, &count), 0);
    EXPECT_EQ(count, 3u);
    // The count check above does not end the test, so i < 3 keeps a wrong, larger count from
    // reading past kSizes.
    for (uint32_t i = 0; i < count && i < 3; ++i) {
        VLImageInfo info{};
        // Asks for the page's description alone, with a null image pointer; the second call does
        // the reverse, and both must agree on the width.
        ASSERT_EQ(VLImgFmt_LoadImageFromReader(reader, i, &info, 0, 1, nullptr), 0);
        EXPECT_EQ(info.width, kSizes[i][0]) << "page " << i;
        EXPECT_EQ(info.height, kSizes[i][1]) << "page " << i;
        VLImage raw = nullptr;
        ASSERT_EQ(VLImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 1, &raw), 0);
        Image page(raw);
        EXPECT_EQ(infoOf(page.get()).width, kSizes[i][0]);
    }
    VLImage none = nullptr;
    // Pages count from 0, so index 3 is the first one past the end: the call has to fail and leave
    // the output null.
    EXPECT_NE(VLImgFmt_LoadImageFromReader(reader, 3, nullptr, 0, 1, &none), 0);
    EXPECT_EQ(none, nullptr);
    VLImgFmt_CloseImageReader(reader);
}

INSTANTIATE_TEST_SUITE_P(Formats, MultiPageWriter,
                         ::testing::Values(MultiPageCase{".tif", 0}, MultiPageCase{".pdf", 0},
                                           MultiPageCase{".ofd", 0}, MultiPageCase{".pdf", 4}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so + 1 skips the dot and the ending keeps the two .pdf
                             // cases apart: "pdf" and "pdfAsTiff".
                             return std::string(info.param.suffix + 1) +
                                    (info.param.fileType ? "AsTiff" : "");
                         });

// Saves with null save info, so the writer's own settings must already be lossless for all three
// page types.
TEST(MultiPageWriter, WritesTheTiffPagesLosslessly) {
    const std::string path = testFolder() + "pages.tif";
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
    std::vector<Image> pages;
    for (int i = 0; i < 3; ++i) {
        // The originals stay in the vector until the file is closed, because each is compared with
        // its page afterwards.
        pages.push_back(makeImage(kTypes[i], kSizes[i][0], kSizes[i][1]));
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, pages.back().get(), nullptr), 0);
    }
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    for (int i = 0; i < 3; ++i) {
        Image loaded = load(path, 0, uint32_t(i));
        ASSERT_TRUE(loaded);
        expectSamePixels(pages[size_t(i)].get(), loaded.get());
    }
}

// The canvas takes the largest width and the largest height separately: 96 from the third page and
// 80 from the second. The first page, 64 x 40, therefore loads as 96 x 80, a size none of the
// pages has.
TEST(MultiPageWriter, GifTakesPagesOfEverySizeOnTheLargestCanvas) {
    const std::string path = testFolder() + "pages.gif";
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
    for (int i = 0; i < 3; ++i) {
        Image page = makeImage(kTypes[i], kSizes[i][0], kSizes[i][1], 4);
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    }
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    EXPECT_EQ(pageCountOf(path), 3u);
    Image first = load(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(infoOf(first.get()).width, 96u);
    EXPECT_EQ(infoOf(first.get()).height, 80u);
}

// Paints a solid colour over the image (RGB).
Image solid(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, 4, 1, &raw), 0);
    uint8_t* data = nullptr;
    VLBase_GetImageData(raw, &data);
    const VLImageInfo info = infoOf(raw);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are widthStep bytes apart, which may be more than 3 * width, so the row start
            // comes from widthStep and only the column from 3 * x.
            uint8_t* p = data + size_t(y) * info.widthStep + 3 * x;
            p[0] = r, p[1] = g, p[2] = b;
        }
    // The returned handle takes over the raw image, so callers never destroy it themselves.
    return Image(raw);
}

TEST(GifWriter, PutsEveryFrameOnTheCanvasAtItsTopLeftCorner) {
    const std::string path = testFolder() + "frames.gif";
    const VLImgFmtGifInfo canvas{40, 30};
    VLImgFmtGifWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenGifWriter(path.c_str(), &canvas, &writer), 0);
    // The blue frame covers only columns 0..19 and rows 0..9 of the 40 x 30 canvas; the probes
    // below fall on either side of those limits.
    Image red = solid(40, 30, 255, 0, 0), blue = solid(20, 10, 0, 0, 255);
    ASSERT_EQ(VLImgFmt_SaveImageToGifWriter(writer, 200, 0xFFFFFFFF, red.get()), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToGifWriter(writer, 200, 0xFFFFFFFF, blue.get()), 0);
    ASSERT_EQ(VLImgFmt_CloseGifWriter(writer), 0);

    ASSERT_EQ(pageCountOf(path), 2u);
    // Type 4 gives three bytes a pixel, so channel c of column x lies at 3 * x + c in a row.
    Image first = load(path, 4, 0), second = load(path, 4, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(infoOf(second.get()).width, 40u);
    EXPECT_EQ(infoOf(second.get()).height, 30u);
    // Row 29, column 39 is the canvas's last pixel.
    EXPECT_EQ(rowOf(first.get(), 29)[3 * 39], 255); // red everywhere on the first frame
    const auto top = rowOf(second.get(), 5), bottom = rowOf(second.get(), 20);
    EXPECT_EQ(top[3 * 5 + 2], 255); // blue inside the small frame
    // White has full blue too; only a red value of 0 shows that this pixel is blue and not
    // background.
    EXPECT_EQ(top[3 * 5], 0);
    // Outside it the first frame has been cleared to the white background.
    EXPECT_EQ(bottom[3 * 30], 255);
    // Red alone would also be 255 if the first frame were still showing; green and blue have to be
    // 255 as well for white.
    EXPECT_EQ(bottom[3 * 30 + 1], 255);
    EXPECT_EQ(bottom[3 * 30 + 2], 255);
}

TEST(GifWriter, WithoutFramesFailsAndLeavesNoFile) {
    const std::string path = testFolder() + "empty.gif";
    const VLImgFmtGifInfo canvas{40, 30};
    VLImgFmtGifWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenGifWriter(path.c_str(), &canvas, &writer), 0);
    // Opening succeeds, so closing is where the lack of frames is reported.
    EXPECT_NE(VLImgFmt_CloseGifWriter(writer), 0);
    struct stat st {};
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST(PdfReader, RendersALibharuPageAt200DpiWithTheRightColours) {
    const std::string path = testFolder() + "page.pdf";
    Image page = solid(300, 150, 0, 0, 255);
    // At 100 dpi the 300 x 150 image makes a page of 3 x 1.5 inches, or 216 x 108 points.
    VLBase_SetImageDpi(page.get(), 100, 100);
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.c_str()), 0);

    VLImgFmtPdfReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenPdfReader(path.c_str(), &reader), 0);
    VLImage raw = nullptr;
    // The two scales are pixels per point, and a point is 1/72 inch: 216 * 200 / 72 = 600 pixels
    // across and 108 * 200 / 72 = 300 down.
    ASSERT_EQ(VLImgFmt_LoadImageFromPdfReader(reader, 0, 200.0f / 72, 200.0f / 72, 4, 1, &raw), 0);
    Image rendered(raw);
    VLImgFmt_ClosePdfReader(reader);
    EXPECT_EQ(infoOf(rendered.get()).width, 600u);
    EXPECT_EQ(infoOf(rendered.get()).height, 300u);
    EXPECT_EQ(infoOf(rendered.get()).type, 4u);
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(rendered.get(), &x, &y);
    EXPECT_EQ(x, 200u);
    // Row 150 and column 300 meet at the centre of the rendered page, far from any blending at its
    // edges.
    const auto row = rowOf(rendered.get(), 150);
    EXPECT_LT(row[3 * 300], 16);      // red
    EXPECT_GT(row[3 * 300 + 2], 240); // blue
}

} // namespace
