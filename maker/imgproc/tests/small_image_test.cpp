// Pages of a pixel or a thin strip (a cut-off scan) go through every image call without harm.
#include "ImgProcTestSupport.h"

using namespace imgproc_test;

namespace {

struct SmallCase {
    uint32_t type, width, height;
};

void PrintTo(const SmallCase& c, std::ostream* out) {
    *out << "type " << c.type << " " << c.width << "x" << c.height;
}

class SmallImage : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallImage, GoesThroughEveryImageCall) {
    const SmallCase& c = GetParam();
    Image page = solidImage(c.type, c.width, c.height, 200);
    // Source and target are the same image, so the call must also work in place.
    EXPECT_EQ(VLImgProc_ImageAdjustColors(page.get(), page.get(), 20, 30, 1.5f), 0);

    const VLImgProcAutoCropParam param{1, 1, 40.0, 8, 5, 0, 1};
    VLImage cropped = nullptr;
    EXPECT_EQ(VLImgProc_ImageAutoCrop(page.get(), 1, 1, 1, &param, c.width, c.height, c.type, 1, &cropped),
              0);
    // Takes ownership before the checks, so the cropped image is freed even when the ASSERT leaves
    // the test.
    Image owner(cropped);
    ASSERT_TRUE(owner);
    // The crop is asked for the page's own size and must deliver it, even for a single pixel.
    EXPECT_EQ(infoOf(cropped).width, c.width);
    EXPECT_EQ(infoOf(cropped).height, c.height);

    int blank = -1;
    EXPECT_EQ(VLImgProc_ImageBlankCheck(page.get(), nullptr, &blank), 0);
    // A page of one even level has nothing on it and counts as blank.
    EXPECT_EQ(blank, 1);
    EXPECT_EQ(VLImgProc_ImageBinarization(page.get(), page.get(), 4, 120, 51, 41), 0);
    // Looks at the last pixel of the last row, the one missed first if a narrow page were not
    // processed to its edges; level 200 must come out white.
    EXPECT_EQ(greyAt(page.get(), c.width - 1, c.height - 1), 255);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallImage,
                         ::testing::Values(SmallCase{2, 1, 1}, SmallCase{1, 1, 1}, SmallCase{3, 1, 1},
                                           SmallCase{6, 2, 3}, SmallCase{2, 1, 900}, SmallCase{4, 900, 1},
                                           SmallCase{1, 13, 5}));

} // namespace
