// Brightness, contrast and gamma: neutral values change nothing, the others move levels the right way.
#include "ImgProcTestSupport.h"

#include <cmath>
#include <limits>

using namespace imgproc_test;

namespace {

// Every byte different along the rows: a ramp of all 256 levels, alpha included.
Image rampImage(uint32_t type, uint32_t origin = 1) {
    Image image = solidImage(type, 256, 4, 0, 200, origin);
    const uint32_t bpp = type == 1 ? 0 : bytesPerPixel(type);
    for (uint32_t y = 0; y < 4; ++y) {
        uint8_t* row = rowOf(image.get(), y);
        for (uint32_t x = 0; x < 256; ++x) {
            if (type == 1) {
                // Sets two of every three pixels white and shifts the pattern by one pixel per
                // row, so mixed-up rows show.
                if ((x + y) % 3) row[x / 8] |= uint8_t(0x80 >> (x % 8));
                continue;
            }
            // Runs over all bytes of the pixel, so alpha loses the 255 from solidImage and varies
            // too. Sums wrap at 256: column 200 in the third byte of row 0 is 280, stored as 24.
            for (uint32_t c = 0; c < bpp; ++c)
                row[x * bpp + c] = uint8_t(x + c * 40 + y);
        }
    }
    return image;
}

// Collects rows in picture order and without padding, so images with different row order or row
// step can be compared byte for byte.
std::vector<uint8_t> bytesOf(VLImage image) {
    const VLImageInfo info = infoOf(image);
    std::vector<uint8_t> bytes;
    const size_t rowBytes =
        info.type == 1 ? (info.width + 7) / 8 : size_t(info.width) * bytesPerPixel(info.type);
    for (uint32_t y = 0; y < info.height; ++y)
        bytes.insert(bytes.end(), rowOf(image, y), rowOf(image, y) + rowBytes);
    return bytes;
}

class NeutralAdjustment : public ::testing::TestWithParam<uint32_t> {};

TEST_P(NeutralAdjustment, LeavesEveryByteInPlaceAndIntoACopy) {
    Image source = rampImage(GetParam());
    const std::vector<uint8_t> before = bytesOf(source.get());
    // Starts at a level unlike the ramp, so a call that succeeds without writing is caught.
    Image target = solidImage(GetParam(), 256, 4, 77);
    ASSERT_EQ(VLImgProc_ImageAdjustColors(source.get(), target.get(), 0, 0, 1.0f), 0);
    EXPECT_EQ(bytesOf(target.get()), before);
    // The in-place call comes second because it may write to the source that the copy is made
    // from.
    ASSERT_EQ(VLImgProc_ImageAdjustColors(source.get(), source.get(), 0, 0, 1.0f), 0);
    EXPECT_EQ(bytesOf(source.get()), before);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, NeutralAdjustment, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(ColourAdjustment, OutputRisesWithBrightnessAtEveryLevel) {
    Image source = rampImage(2);
    // Starts below every possible level, so the first round passes for all columns.
    std::vector<int> previous(256, -1);
    // Each of the 35 steps starts again from the untouched ramp, so rounding cannot pile up. In
    // row 0 the column number equals the input level, which makes x the level in the message.
    for (int brightness = -255; brightness <= 255; brightness += 15) {
        Image target = solidImage(2, 256, 4, 0);
        ASSERT_EQ(VLImgProc_ImageAdjustColors(source.get(), target.get(), brightness, 0, 1.0f), 0);
        for (uint32_t x = 0; x < 256; ++x) {
            const int level = rowOf(target.get(), 0)[x];
            EXPECT_GE(level, previous[x]) << "brightness " << brightness << " level " << x;
            previous[x] = level;
        }
    }
    // The extremes reach black and white.
    Image dark = rampImage(2);
    VLImgProc_ImageAdjustColors(dark.get(), dark.get(), -255, 0, 1.0f);
    // Column 200 held level 200 before the call, and column 30 below held level 30, so both had to
    // move a long way.
    EXPECT_EQ(rowOf(dark.get(), 0)[200], 0);
    Image bright = rampImage(2);
    VLImgProc_ImageAdjustColors(bright.get(), bright.get(), 255, 0, 1.0f);
    EXPECT_EQ(rowOf(bright.get(), 0)[30], 255);
}

struct LevelCase {
    const char* name;
    int brightness, contrast;
    float gamma;
    uint8_t level;
    // Both bounds are inclusive.
    int lowest, highest; // the level's result lies within
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << c.name;
}

class AdjustedLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AdjustedLevel, LandsInItsRange) {
    const LevelCase& c = GetParam();
    // All three colour bytes are equal, so the mean from greyAt is the adjusted level itself as
    // long as the channels are treated alike.
    Image image = solidImage(3, 8, 8, c.level);
    ASSERT_EQ(VLImgProc_ImageAdjustColors(image.get(), image.get(), c.brightness, c.contrast, c.gamma), 0);
    EXPECT_GE(greyAt(image.get(), 3, 3), c.lowest);
    EXPECT_LE(greyAt(image.get(), 3, 3), c.highest);
}

// With the power curve 255 * (level / 255) ^ (1 / gamma), level 128 gives about 181 at gamma 2 and
// 64 at 0.5. An unclamped gamma of 100 would give about 253, above the limit of 240 in the last
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustedLevel,
    ::testing::Values(LevelCase{"GammaAboveOneBrightensMidGrey", 0, 0, 2.0f, 128, 170, 190},
                      LevelCase{"GammaBelowOneDarkensMidGrey", 0, 0, 0.5f, 128, 55, 75},
                      LevelCase{"GammaKeepsWhite", 0, 0, 0.3f, 255, 255, 255},
                      LevelCase{"ContrastDarkensDarkGrey", 0, 100, 1.0f, 80, 0, 40},
                      LevelCase{"ContrastBrightensLightGrey", 0, 100, 1.0f, 180, 220, 255},
                      LevelCase{"NegativeContrastPullsTowardsTheMiddle", 0, -100, 1.0f, 20, 90, 128},
                      LevelCase{"OutOfRangeBrightnessIsClamped", 1000, 0, 1.0f, 0, 255, 255},
                      LevelCase{"OutOfRangeGammaIsClamped", 0, 0, 100.0f, 128, 200, 240}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(ColourAdjustment, KeepsAlphaAndWorksAcrossRowOrders) {
    // Source and target store their rows in opposite order. rowOf takes picture rows for both, so
    // a copy in memory order would come out upside down and fail.
    Image source = rampImage(5, 2); // bottom-up
    Image target = solidImage(5, 256, 4, 0, 200, 1);
    ASSERT_EQ(VLImgProc_ImageAdjustColors(source.get(), target.get(), 40, 0, 1.0f), 0);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 200; x += 17) {
            // Alpha in the ramp varies with the column, for example 120 at column 0 of row 0, so
            // writing a constant 255 would not pass.
            EXPECT_EQ(rowOf(target.get(), y)[x * 4 + 3], rowOf(source.get(), y)[x * 4 + 3]);
            // Brightness is added directly to the level: 187 in row 0 becomes 227.
            EXPECT_EQ(rowOf(target.get(), y)[x * 4], std::min(255, rowOf(source.get(), y)[x * 4] + 40));
        }
}

TEST(ColourAdjustment, RefusesMismatchedTargetsAndGammaThatIsNoNumber) {
    Image source = rampImage(3);
    Image smaller = solidImage(3, 100, 4, 0);
    Image grey = solidImage(2, 256, 4, 0);
    // One thing is wrong in each call: the width, the type, the gamma and the missing source.
    // Unlike a gamma of 100, NaN compares false with any limit, so it has no nearest value to be
    // clamped to and is refused.
    EXPECT_EQ(VLImgProc_ImageAdjustColors(source.get(), smaller.get(), 10, 0, 1.0f), 3);
    EXPECT_EQ(VLImgProc_ImageAdjustColors(source.get(), grey.get(), 10, 0, 1.0f), 3);
    EXPECT_EQ(VLImgProc_ImageAdjustColors(source.get(), source.get(), 0, 0, std::nanf("")), 3);
    EXPECT_EQ(VLImgProc_ImageAdjustColors(nullptr, source.get(), 0, 0, 1.0f), 3);
}

} // namespace
