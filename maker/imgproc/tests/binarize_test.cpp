// Text enhancement leaves only black and white, in place, and copes with shadows on the page.
#include "ImgProcTestSupport.h"

#include <set>

using namespace imgproc_test;

namespace {

// A page with dark text strokes, the right half in a shadow darker than a fixed threshold would pass.
Image shadowedPage(uint32_t type) {
    Image page = solidImage(type, 400, 300, 235);
    // The shadow replaces the paper's 235 by 110, which a fixed cut at 128 would turn black. The
    // strokes, drawn afterwards, have level 20 on both halves, so only the contrast with their
    // surroundings differs.
    fillRect(page.get(), 200, 0, 200, 300, 110); // shadow
    for (uint32_t line = 0; line < 5; ++line) {
        fillRect(page.get(), 30, 40 + line * 50, 140, 4, 20);
        fillRect(page.get(), 230, 40 + line * 50, 140, 4, 20);
    }
    return page;
}

// The parameter is the image type, from grey to four-byte colour.
class Binarization : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Binarization, LeavesOnlyTwoLevelsInTheSameImage) {
    Image page = shadowedPage(GetParam());
    VLImage handle = page.get();
    uint8_t* before = nullptr;
    VLBase_GetImageData(handle, &before);
    ASSERT_EQ(VLImgProc_ImageBinarization(handle, handle, 4, 120, 51, 41), 0);
    uint8_t* after = nullptr;
    VLBase_GetImageData(handle, &after);
    // The pixel buffer itself must stay the same, so a data pointer fetched before the call
    // remains usable.
    EXPECT_EQ(before, after);
    const VLImageInfo info = infoOf(handle);
    EXPECT_EQ(info.type, GetParam());
    EXPECT_EQ(info.width, 400u);

    // Gathers colour bytes only; stopping at three leaves out the fourth byte. The comparison
    // below demands both levels, so an all-white page fails too.
    std::set<uint8_t> levels;
    const uint32_t bpp = bytesPerPixel(GetParam());
    for (uint32_t y = 0; y < info.height; ++y)
        for (uint32_t x = 0; x < info.width; ++x)
            for (uint32_t c = 0; c < std::min<uint32_t>(bpp, 3); ++c)
                levels.insert(rowOf(handle, y)[x * bpp + c]);
    EXPECT_EQ(levels, (std::set<uint8_t>{0, 255}));
    if (bpp == 4) {
        EXPECT_EQ(rowOf(handle, 10)[10 * 4 + 3], 255);
    }

    // Paper is white in and out of the shadow; the strokes are black in both.
    EXPECT_EQ(greyAt(handle, 100, 20), 255);
    EXPECT_EQ(greyAt(handle, 300, 20), 255);
    // Row 42 lies in the first stroke, rows 40 to 43. Column 100 is on the stroke in the light
    // half and column 300 on the one in the shadow.
    EXPECT_EQ(greyAt(handle, 100, 42), 0);
    EXPECT_EQ(greyAt(handle, 300, 42), 0);
}

INSTANTIATE_TEST_SUITE_P(GreyAndColour, Binarization, ::testing::Values(2u, 3u, 4u, 5u, 6u));

TEST(Binarization, LeavesBlackAndWhitePagesAsTheyAre) {
    Image page = solidImage(1, 64, 64, 255);
    fillRect(page.get(), 10, 10, 20, 5, 0);
    ASSERT_EQ(VLImgProc_ImageBinarization(page.get(), page.get(), 4, 120, 51, 41), 0);
    EXPECT_EQ(greyAt(page.get(), 12, 12), 0);
    EXPECT_EQ(greyAt(page.get(), 40, 40), 255);
}

TEST(Binarization, WorksOnPagesSmallerThanATile) {
    // The spot covers columns and rows 2 to 4 of a 9 by 7 page. The paper is sampled at 7,6 in the
    // last row, where handling of incomplete tiles would show.
    Image page = solidImage(2, 9, 7, 200);
    fillRect(page.get(), 2, 2, 3, 3, 10);
    ASSERT_EQ(VLImgProc_ImageBinarization(page.get(), page.get(), 4, 120, 51, 41), 0);
    EXPECT_EQ(greyAt(page.get(), 3, 3), 0);
    EXPECT_EQ(greyAt(page.get(), 7, 6), 255);
}

TEST(Binarization, WorksOnlyInPlace) {
    Image page = solidImage(2, 32, 32, 200);
    Image other = solidImage(2, 32, 32, 200);
    // The target matches in size and type and is refused only because it is another image.
    EXPECT_EQ(VLImgProc_ImageBinarization(page.get(), other.get(), 4, 120, 51, 41), 3);
    EXPECT_EQ(VLImgProc_ImageBinarization(page.get(), nullptr, 4, 120, 51, 41), 3);
}

} // namespace
