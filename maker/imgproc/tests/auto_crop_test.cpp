// Automatic crop: a page turned on the scanner's dark frame comes back upright and cut to the paper.
#include "ImgProcTestSupport.h"

#include <cmath>

using namespace imgproc_test;

namespace {

// The page lies centred with 100 pixels of frame on each side. At 5 degrees its half extents grow
// to about 334 by 425 pixels, still inside the frame's 400 by 500, so no corner of the paper is
// cut off.
constexpr uint32_t kPageWidth = 600, kPageHeight = 800;
constexpr uint32_t kFrameWidth = 800, kFrameHeight = 1000;
// Tests that need another setting copy this and change a single field, convex or autoColor.
constexpr VLImgProcAutoCropParam kDefaults{1, 0, 40.0, 8, 5, 0, 1};

// A paper page with bars for lines of text, on a dark frame, turned by `degrees`.
Image turnedPage(float degrees, l_uint32 paper = 0xEBEBEB00, uint32_t type = 3,
                 l_uint32 frameColour = 0x0C0C0C00) {
    // Leptonica packs a 32-bit pixel as red, green, blue and a last byte unused here, so
    // 0x0C0C0C00 is a grey of 12.
    PixPtr frame(pixCreate(kFrameWidth, kFrameHeight, 32));
    pixSetAllArbitrary(frame.get(), frameColour);
    BOX* page = boxCreate(100, 100, kPageWidth, kPageHeight);
    pixSetInRectArbitrary(frame.get(), page, paper);
    boxDestroy(&page);
    for (int line = 0; line < 18; ++line) {
        // Bar lengths cycle through 480, 420 and 360 pixels like ragged lines of text. The last
        // bar ends at row 818, well above the paper's bottom edge at 900. These level bars are
        // what measuredSkew finds.
        BOX* bar = boxCreate(160, 160 + line * 38, 480 - (line % 3) * 60, 12);
        pixSetInRectArbitrary(frame.get(), bar, 0x20202000);
        boxDestroy(&bar);
    }
    // Beyond a frameless page the scanner sees more paper.
    const l_int32 incoming = frameColour == paper ? L_BRING_IN_WHITE : L_BRING_IN_BLACK;
    // Zero for width and height keeps the picture at its own size instead of enlarging it to hold
    // the turned corners. The copy loop below depends on that, as it reads kFrameWidth by
    // kFrameHeight pixels.
    PixPtr turned(pixRotate(frame.get(), degrees * float(M_PI / 180), L_ROTATE_AREA_MAP, incoming, 0, 0));
    Image image = solidImage(type, kFrameWidth, kFrameHeight, 0);
    for (uint32_t y = 0; y < kFrameHeight; ++y) {
        const l_uint32* line = pixGetData(turned.get()) + size_t(y) * pixGetWpl(turned.get());
        for (uint32_t x = 0; x < kFrameWidth; ++x) {
            l_int32 r, g, b;
            extractRGBValues(line[x], &r, &g, &b);
            if (type == 1) {
                // One-bit pixels are set through fillRect, a single pixel at a time, with the mean
                // of the three colours cut at 128.
                fillRect(image.get(), x, y, 1, 1, uint8_t((r + g + b) / 3 >= 128 ? 255 : 0));
                continue;
            }
            // Colour bytes lie in memory as blue, green, red, the reverse of Leptonica's order. A
            // fourth byte, where the type has one, keeps the 255 that solidImage gave it.
            uint8_t* p = rowOf(image.get(), y) + x * bytesPerPixel(type);
            p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
        }
    }
    // Differs from solidImage's default of 200, so a result at 150 dpi must have taken its
    // resolution from the source.
    VLBase_SetImageDpi(image.get(), 150, 150);
    return image;
}

// Passes the source's own size and type, which the call compares with the image. When the call
// yields no image the returned owner is empty, so callers assert on it before reading pixels.
Image cropped(VLImage source, uint32_t crop, uint32_t deskew, uint32_t fill,
              const VLImgProcAutoCropParam& param, int* result = nullptr) {
    const VLImageInfo info = infoOf(source);
    VLImage out = nullptr;
    const int r = VLImgProc_ImageAutoCrop(source, crop, deskew, fill, &param, info.width, info.height,
                                          info.type, 1, &out);
    if (result) *result = r;
    return Image(out);
}

// Skew of the dark lines of an image, in degrees, as Leptonica measures it.
float measuredSkew(VLImage image) {
    // Pixels darker than 128 become ink, since a set bit is black in Leptonica's one-bit pictures.
    // The search sweeps 10 degrees to either side in half-degree steps at half size, then refines
    // at full size down to 0.01 degree.
    const VLImageInfo info = infoOf(image);
    PixPtr ink(pixCreate(int(info.width), int(info.height), 1));
    for (uint32_t y = 0; y < info.height; ++y)
        for (uint32_t x = 0; x < info.width; ++x)
            if (greyAt(image, x, y) < 128) pixSetPixel(ink.get(), int(x), int(y), 1);
    l_float32 angle = 0, confidence = 0;
    pixFindSkewSweepAndSearch(ink.get(), &angle, &confidence, 2, 1, 10.0f, 0.5f, 0.01f);
    return angle;
}

// The parameter is the angle in degrees by which the page is turned.
class TurnedPage : public ::testing::TestWithParam<float> {};

TEST_P(TurnedPage, ComesBackUprightAndCutToThePaper) {
    Image source = turnedPage(GetParam());
    Image result = cropped(source.get(), 1, 1, 1, kDefaults);
    ASSERT_TRUE(result);
    const VLImageInfo info = infoOf(result.get());
    EXPECT_EQ(info.type, 3u);
    // The paper less the 5-pixel indent on each side, within 12 pixels.
    EXPECT_NEAR(double(info.width), kPageWidth - 10.0, 12.0);
    // 790 give or take 12 allows 778 to 802 rows, so a result still at the frame's 1000 rows
    // fails, as does one still 800 pixels wide.
    EXPECT_NEAR(double(info.height), kPageHeight - 10.0, 12.0);
    EXPECT_NEAR(measuredSkew(result.get()), 0.0, 0.3);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(result.get(), &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 150u);
    // No dark frame is left in the corners.
    for (uint32_t y : {0u, info.height - 1})
        for (uint32_t x : {0u, info.width - 1})
            EXPECT_GT(greyAt(result.get(), x, y), 200) << x << "," << y;
}

// Both directions are covered, with angles small enough for the whole paper to stay on the frame.
INSTANTIATE_TEST_SUITE_P(Angles, TurnedPage, ::testing::Values(-4.0f, -2.0f, 3.0f, 5.0f));

TEST(AutoCrop, FillsTheFrameLeftByACropWithoutDeskewWithWhiteOrThePaperColour) {
    const l_uint32 paper = 0xF0E1BE00; // yellowish: red 240, green 225, blue 190
    Image source = turnedPage(4.0f, paper);
    // With deskew off the paper stays tilted inside the upright cut, so the cut's corners lie
    // outside the paper. Those corners are what the fill has to paint.
    Image white = cropped(source.get(), 1, 0, 1, kDefaults);
    VLImgProcAutoCropParam autoColor = kDefaults;
    autoColor.autoColor = 1;
    Image tinted = cropped(source.get(), 1, 0, 1, autoColor);
    ASSERT_TRUE(white && tinted);
    const uint8_t* corner = rowOf(white.get(), 0);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 255);
    const uint8_t* tintedCorner = rowOf(tinted.get(), 0);
    // The tolerance of 6 leaves room for a paper colour estimated from the picture instead of
    // handed over.
    EXPECT_NEAR(tintedCorner[0], 190, 6); // blue
    EXPECT_NEAR(tintedCorner[1], 225, 6);
    EXPECT_NEAR(tintedCorner[2], 240, 6); // red

    // Without filling, the corners keep the frame.
    Image unfilled = cropped(source.get(), 1, 0, 0, kDefaults);
    ASSERT_TRUE(unfilled);
    // The frame's grey is 12 and the paper's mean about 218, so 40 separates them clearly.
    EXPECT_LT(greyAt(unfilled.get(), 0, 0), 40);
}

// Paper with a notch bitten out of its right edge, on a dark frame.
Image notchedPage() {
    // The paper covers columns 50 to 349 and rows 50 to 249. The notch takes columns 300 to 349
    // and rows 130 to 169, so it is open to the frame on the right and has the frame's own level.
    Image image = solidImage(2, 400, 300, 12);
    fillRect(image.get(), 50, 50, 300, 200, 235);
    fillRect(image.get(), 300, 130, 50, 40, 12); // the notch
    fillRect(image.get(), 80, 90, 150, 6, 30);   // a line of text
    return image;
}

struct OutlineCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // At 1 the outline spans the notch, which then counts as paper and keeps its 12. At 0 the
    // outline follows the notch, which then lies outside and is filled with 255.
    uint32_t convex;
    int notchLevel; // what the notch becomes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutlineCase. Failures then show the name instead of raw bytes.
void PrintTo(const OutlineCase& c, std::ostream* out) {
    *out << c.name;
}

class FillOutline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(FillOutline, DecidesWhetherNotchesInThePaperAreFilled) {
    Image source = notchedPage();
    VLImgProcAutoCropParam param = kDefaults;
    param.convex = GetParam().convex;
    // Crop and deskew are off, so a pixel has the same coordinates in the source and the result.
    Image result = cropped(source.get(), 0, 0, 1, param);
    ASSERT_TRUE(result);
    EXPECT_EQ(infoOf(result.get()).width, 400u);
    EXPECT_EQ(greyAt(result.get(), 10, 10), 255); // frame outside the paper
    EXPECT_EQ(greyAt(result.get(), 330, 150), GetParam().notchLevel);
    EXPECT_EQ(greyAt(result.get(), 100, 92), 30);   // text on the paper stays
    EXPECT_EQ(greyAt(result.get(), 100, 150), 235); // and so does the paper
}

INSTANTIATE_TEST_SUITE_P(Outlines, FillOutline,
                         ::testing::Values(OutlineCase{"ConvexKeepsTheNotch", 1, 12},
                                           OutlineCase{"ConcaveFillsTheNotch", 0, 255}),
                         [](const ::testing::TestParamInfo<OutlineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(AutoCrop, DeskewsAPageWithoutFrameByItsLines) {
    const l_uint32 paper = 0xFFFFFF00;
    // Frame and paper share one colour, which leaves the bars as the only sign of the angle.
    Image source = turnedPage(-3.0f, paper, 3, paper);
    // Makes sure the source really is skewed; otherwise the near-zero skew expected below would
    // prove nothing.
    ASSERT_GT(std::fabs(measuredSkew(source.get())), 2.5f);
    Image result = cropped(source.get(), 1, 1, 1, kDefaults);
    ASSERT_TRUE(result);
    // No paper edge is visible, so nothing is cut and the result keeps the full size, without the
    // indent of a cropped page.
    EXPECT_EQ(infoOf(result.get()).width, kFrameWidth);
    EXPECT_EQ(infoOf(result.get()).height, kFrameHeight);
    EXPECT_NEAR(measuredSkew(result.get()), 0.0, 0.3);
    EXPECT_GT(greyAt(result.get(), 0, 0), 240); // new corners are paper
    EXPECT_GT(greyAt(result.get(), kFrameWidth - 1, kFrameHeight - 1), 240);
}

TEST(AutoCrop, GivesAPageWithNothingToCropBackWhole) {
    // An even light background with one level bar offers neither a frame to cut nor a skew to
    // correct. Size and sampled pixels must come back unchanged.
    Image page = solidImage(2, 300, 200, 230);
    fillRect(page.get(), 40, 50, 200, 10, 20);
    Image result = cropped(page.get(), 1, 1, 1, kDefaults);
    ASSERT_TRUE(result);
    EXPECT_EQ(infoOf(result.get()).width, 300u);
    EXPECT_EQ(infoOf(result.get()).height, 200u);
    EXPECT_EQ(greyAt(result.get(), 100, 55), 20);
    EXPECT_EQ(greyAt(result.get(), 5, 5), 230);
}

TEST(AutoCrop, KeepsBlackAndWhitePagesBlackAndWhite) {
    // The frame's grey of 12 falls below the cut at 128 and turns black, so the one-bit picture
    // still has a dark frame around white paper.
    Image source = turnedPage(2.0f, 0xFFFFFF00, 1);
    Image result = cropped(source.get(), 1, 1, 1, kDefaults);
    ASSERT_TRUE(result);
    EXPECT_EQ(infoOf(result.get()).type, 1u);
    EXPECT_NEAR(double(infoOf(result.get()).width), kPageWidth - 10.0, 12.0);
}

TEST(AutoCrop, RefusesASizeOrTypeThatIsNotTheImages) {
    Image page = solidImage(3, 64, 48, 200);
    VLImage out = nullptr;
    // Each call has one wrong argument: the width, then the type, then the missing parameters. The
    // shared out pointer must still be null after all three.
    EXPECT_EQ(VLImgProc_ImageAutoCrop(page.get(), 1, 0, 0, &kDefaults, 65, 48, 3, 1, &out), 3);
    EXPECT_EQ(VLImgProc_ImageAutoCrop(page.get(), 1, 0, 0, &kDefaults, 64, 48, 2, 1, &out), 3);
    EXPECT_EQ(VLImgProc_ImageAutoCrop(page.get(), 1, 0, 0, nullptr, 64, 48, 3, 1, &out), 3);
    EXPECT_EQ(out, nullptr);
}

} // namespace
