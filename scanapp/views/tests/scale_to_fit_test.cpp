// scaleToFit: thumbnails fit the item square and small pictures are never enlarged.
#include "ScaleToFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The first three numbers are the source size and the side of the square; the last two are the
// size expected back.
struct ScaleCase {
    const char* name;
    int width, height, size;
    int outWidth, outHeight;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class ScaleToFitTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToFitTest, FitsSquare) {
    const ScaleCase& t = GetParam();
    // A new QImage holds uninitialised pixels, so it is filled before use.
    QImage source(t.width, t.height, QImage::Format_RGB888);
    source.fill(Qt::red);
    auto result = scaleToFit(&source, t.size);
    // An assertion, not an expectation, because the next lines dereference the result.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width(), t.outWidth);
    EXPECT_EQ(result->height(), t.outHeight);
}

// The longer side takes the item size and the other is cut to a whole number: 2480 × 120 / 3508 =
// 84.8 becomes 84. A picture of 100 × 50 already fits the square of 120 and keeps its size.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleToFitTest,
                         testing::Values(ScaleCase{"A4Portrait", 2480, 3508, 120, 84, 120},
                                         ScaleCase{"SmallKept", 100, 50, 120, 100, 50},
                                         ScaleCase{"Landscape", 300, 100, 120, 120, 40},
                                         ScaleCase{"SquareExactFit", 120, 120, 120, 120, 120}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

// The source is repainted after the call. A result that still read the source's buffer would turn
// green.
TEST(ScaleToFitTest, SmallImageIsDeepCopy) {
    QImage source(10, 10, QImage::Format_RGB888);
    source.fill(Qt::blue);
    auto result = scaleToFit(&source, 120);
    ASSERT_TRUE(result);
    source.fill(Qt::green);
    EXPECT_EQ(result->pixelColor(0, 0), QColor(Qt::blue));
}

// A null pointer and an image without pixels are both answered with an empty pointer, which
// callers must test for.
TEST(ScaleToFitTest, NullGivesNull) {
    EXPECT_FALSE(scaleToFit(nullptr, 120));
    QImage empty;
    EXPECT_FALSE(scaleToFit(&empty, 120));
}

} // namespace

namespace {

// A 4 × 2 picture of the format, pixels given as red, green, blue.
QImage picture(QImage::Format format, const std::vector<QRgb>& pixels) {
    // The pixels are given row by row, so index 5 lands at column 1 of row 1. The vector must hold
    // eight of them.
    QImage image(4, 2, format);
    for (int i = 0; i < 8; ++i)
        image.setPixel(i % 4, i / 4, pixels[size_t(i)]);
    return image;
}

struct ReduceCase {
    const char* name;
    QImage::Format format;
};

void PrintTo(const ReduceCase& c, std::ostream* out) {
    *out << c.name;
}

class ScaleDownTest : public testing::TestWithParam<ReduceCase> {};

TEST_P(ScaleDownTest, AveragesTheSourcePixelsOfEachTargetPixel) {
    const QImage::Format format = GetParam().format;
    // A grey picture keeps one value per pixel, so the red number is used for all three channels.
    // Source and expected pixels both pass through the lambda below, which lets one table of
    // numbers serve every format.
    const bool grey = format == QImage::Format_Grayscale8;
    // Left half: 0 and 100 (and 200, 40 below); right half all 255.
    const auto value = [&](int r, int g, int b) { return grey ? qRgb(r, r, r) : qRgb(r, g, b); };
    const QImage source =
        picture(format, {value(0, 10, 20), value(100, 30, 40), value(255, 255, 255), value(255, 255, 255),
                         value(200, 50, 60), value(40, 70, 80), value(255, 255, 255), value(255, 255, 255)});
    // Each target pixel covers a block of 2 × 2 source pixels.
    const QImage reduced = scaleDown(source, 2, 1);
    ASSERT_EQ(reduced.size(), QSize(2, 1));
    // The channels have different means, green (10 + 30 + 50 + 70) / 4 = 40 and blue 50, so
    // swapped channels would show.
    EXPECT_EQ(reduced.pixel(0, 0), value(85, 40, 50)) << "(0 + 100 + 200 + 40) / 4 = 85";
    // A pure 255 here shows that nothing of the left block leaks into the right one.
    EXPECT_EQ(reduced.pixel(1, 0), qRgb(255, 255, 255));
}

// The formats differ in bytes per pixel and in channel order, and the same picture must come out
// of each.
INSTANTIATE_TEST_SUITE_P(
    Formats, ScaleDownTest,
    testing::Values(ReduceCase{"Grey", QImage::Format_Grayscale8}, ReduceCase{"RGB", QImage::Format_RGB888},
                    ReduceCase{"BGR", QImage::Format_BGR888}, ReduceCase{"RGBA", QImage::Format_RGBA8888},
                    ReduceCase{"RGB32", QImage::Format_RGB32}, ReduceCase{"ARGB32", QImage::Format_ARGB32},
                    ReduceCase{"RGBX", QImage::Format_RGBX8888}),
    [](const testing::TestParamInfo<ReduceCase>& info) { return std::string(info.param.name); });

// Seven columns fall on three as 3, 2 and 2, and five rows on two as 3 and 2. With one flat
// colour, each mean must equal that colour, so a skipped target pixel or a wrong divisor stands
// out.
TEST(ScaleDownTest, UnevenFactorsCoverEveryTargetPixel) {
    QImage source(7, 5, QImage::Format_RGB888);
    source.fill(QColor(10, 20, 30));
    const QImage reduced = scaleDown(source, 3, 2);
    ASSERT_EQ(reduced.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(reduced.pixel(x, y), qRgb(10, 20, 30)) << x << "," << y;
}

// Enlarging is allowed and gives the size asked for, while a zero width or a null source gives a
// null image.
TEST(ScaleDownTest, EnlargingAndEmptySizes) {
    QImage source(2, 2, QImage::Format_RGB888);
    source.fill(Qt::red);
    EXPECT_EQ(scaleDown(source, 4, 4).size(), QSize(4, 4));
    EXPECT_TRUE(scaleDown(source, 0, 4).isNull());
    EXPECT_TRUE(scaleDown(QImage(), 1, 1).isNull());
}

} // namespace

namespace {

// A page as a scanner gives it: light shading, dark bars and thin lines of "text".
QImage pagePicture(QImage::Format format, int width, int height) {
    // Drawn in one format and converted at the end, so each test format starts from the same
    // pattern.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // ARGB32 stores one QRgb per pixel, so a row can be written directly, without a setPixel
        // call for each pixel.
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Blocks of 24 × 48 pixels, one dark in seven. The dark block moves one place left
            // with each band of 48 rows, so the bars run diagonally.
            const bool bar = (x / 24 + y / 48) % 7 == 0;
            // Two rows in nine, broken along the row: the first 5 of every 15 columns stay light.
            const bool line = y % 9 < 2 && (x / 5) % 3 != 0;
            // Only the ARGB32 page gets varying alpha, from 120 to 255; the others are opaque.
            const int alpha = format == QImage::Format_ARGB32 ? 120 + (x + y) % 136 : 255;
            row[x] = bar || line ? qRgba(20, 30, 60, alpha)
                                 : qRgba(200 + x % 50, 220 + y % 30, 235 - (x + y) % 20, alpha);
        }
    }
    return image.convertToFormat(format);
}

// Both values are channel steps on the 0 to 255 scale.
struct Difference {
    double mean = 0;
    int worst = 0;
};

// Per channel, over premultiplied ARGB so that colours under low alpha weigh little.
Difference differenceOf(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference difference;
    double total = 0;
    // The loops take their bounds from the first image, so both must have the same size. The
    // caller asserts that beforehand.
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            for (const int d :
                 {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                total += std::abs(d);
                difference.worst = std::max(difference.worst, std::abs(d));
            }
        }
    // Four channels are counted per pixel, so a difference in a single channel weighs a quarter.
    difference.mean = total / (4.0 * left.width() * left.height());
    return difference;
}

// scaleDown against the plain rule, on sizes that leave cells of unequal size: every target pixel is
// the rounded mean of the source pixels whose column x × width / source width and row likewise fall
// on it. Also cells of more than 257 rows, which the sixteen-bit sums cannot hold.
TEST(ScaleDownTest, EveryTargetPixelIsTheMeanOfTheSourcePixelsFallingOnIt) {
    // The last case maps 600 rows to 2, so a cell has 300 rows. Its column sum can reach 300 × 255
    // = 76500, above the 65535 that sixteen bits hold and that 257 rows of 255 reach exactly.
    struct Case {
        QImage::Format format;
        int width, height, targetWidth, targetHeight;
    } cases[] = {
        {QImage::Format_Grayscale8, 37, 23, 5, 4}, {QImage::Format_RGB888, 37, 23, 5, 4},
        {QImage::Format_BGR888, 41, 19, 6, 7},     {QImage::Format_RGB32, 29, 31, 4, 9},
        {QImage::Format_ARGB32, 33, 17, 8, 5},     {QImage::Format_RGBA8888, 17, 33, 5, 8},
        {QImage::Format_RGBX8888, 13, 11, 13, 2},  {QImage::Format_RGB888, 11, 600, 3, 2},
    };
    for (const Case& c : cases) {
        // All cases fail at the same source lines, so the trace tells which format and size was at
        // work.
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        QImage source(c.width, c.height, QImage::Format_ARGB32);
        // The four channels follow different patterns, so mixed-up channels or shifted cells
        // change the means. The mask on blue brings negative values back into range: 255 - 280 =
        // -25 becomes 231.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                source.setPixel(x, y,
                                qRgba((x * 37 + y * 53) % 256, (x * y * 29) % 256, (255 - x * 7) & 255,
                                      (100 + x * 11 + y) % 256));
        // The expected means are taken from the converted picture, so whatever the conversion
        // loses is lost on both sides of the comparison.
        source = source.convertToFormat(c.format);
        const QImage reduced = scaleDown(source, c.targetWidth, c.targetHeight);
        ASSERT_EQ(reduced.size(), QSize(c.targetWidth, c.targetHeight));
        // Four running sums per target pixel. Doubles hold these whole numbers exactly.
        std::vector<double> sums(size_t(c.targetWidth) * c.targetHeight * 4);
        std::vector<int> counts(size_t(c.targetWidth) * c.targetHeight);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Multiplying before dividing gives the cell without fractions. For 37 columns to
                // 5, column 7 gives 35 / 37 = 0 and column 8 gives 40 / 37 = 1, so the first cell
                // is eight columns wide. No case enlarges, so each cell gets at least one pixel
                // and the later division has a count.
                const size_t cell =
                    size_t(y * c.targetHeight / c.height) * c.targetWidth + x * c.targetWidth / c.width;
                const QRgb p = source.pixel(x, y);
                const int values[] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                for (int i = 0; i < 4; ++i)
                    sums[cell * 4 + i] += values[i];
                ++counts[cell];
            }
        for (int ty = 0; ty < c.targetHeight; ++ty)
            for (int tx = 0; tx < c.targetWidth; ++tx) {
                const size_t cell = size_t(ty) * c.targetWidth + tx;
                // Halves round up: a sum of 10 over 4 pixels is 2.5 and gives 3.
                const auto mean = [&](int i) { return int(sums[cell * 4 + i] / counts[cell] + 0.5); };
                // Each channel is averaged on its own, and colours are not weighted by alpha. A
                // change to premultiplied averaging would break the ARGB32 and RGBA8888 cases.
                EXPECT_EQ(reduced.pixel(tx, ty), qRgba(mean(0), mean(1), mean(2), mean(3)))
                    << tx << "," << ty << " of " << counts[cell] << " pixels";
            }
    }
}

// The last number is the side of the item square, as passed to scaleToFit.
struct SmoothCase {
    const char* name;
    QImage::Format format;
    int width, height, size;
};

void PrintTo(const SmoothCase& c, std::ostream* out) {
    *out << c.name;
}

class ScaleToFitSmoothTest : public testing::TestWithParam<SmoothCase> {};

// The fast thumbnail against Qt's smooth scaling of the whole picture in one step.
TEST_P(ScaleToFitSmoothTest, MatchesSmoothScalingOfTheWholePicture) {
    const SmoothCase& c = GetParam();
    const QImage source = pagePicture(c.format, c.width, c.height);
    const std::unique_ptr<QImage> thumbnail = scaleToFit(&source, c.size);
    ASSERT_TRUE(thumbnail);
    // The shorter side is cut, not rounded: the strip of 3000 × 290 at 99 has 290 × 99 / 3000 =
    // 9.57, so 9 rows. The product is formed in 64 bits.
    const QSize target = c.width < c.height ? QSize(int(int64_t(c.width) * c.size / c.height), c.size)
                                            : QSize(c.size, int(int64_t(c.height) * c.size / c.width));
    // Must hold before the comparison, which walks both images with one set of bounds.
    ASSERT_EQ(thumbnail->size(), target);
    EXPECT_EQ(thumbnail->hasAlphaChannel(), source.hasAlphaChannel());
    // The target already has its cut side, so Qt is told to ignore the aspect ratio; keeping it
    // could give another size to compare with.
    const Difference difference =
        differenceOf(*thumbnail, source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Whole source pixels fall on one target pixel or the next, where Qt's one step splits them: a
    // thin dark line is shared a little differently, the more so the fewer pixels a target pixel has.
    EXPECT_LE(difference.mean, 6.0);
    // One pixel may be further off than the mean allows, but by no more than a quarter of the
    // channel range.
    EXPECT_LE(difference.worst, 64);
}

// The last case has only 200 / 120 = 1.67 source pixels per target pixel in each direction, where
// assigning whole pixels differs most from splitting them.
INSTANTIATE_TEST_SUITE_P(
    Pages, ScaleToFitSmoothTest,
    testing::Values(SmoothCase{"A4At300Dpi", QImage::Format_RGB888, 2480, 3508, 120},
                    SmoothCase{"A4At150DpiLargestItem", QImage::Format_RGB888, 1240, 1754, 240},
                    SmoothCase{"GreyLandscape", QImage::Format_Grayscale8, 1700, 1100, 60},
                    SmoothCase{"LongStrip", QImage::Format_RGB32, 3000, 290, 99},
                    SmoothCase{"WithAlpha", QImage::Format_ARGB32, 900, 700, 144},
                    SmoothCase{"LessThanTwiceTheItem", QImage::Format_RGB888, 200, 150, 120}),
    [](const testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

TEST(ScaleToFitTest, ReducedDecodeGetsTheSizeOfTheWholePage) {
    // 2481 x 3508 decoded at 1/8 is 311 x 439; the whole page gives 2481 × 120 / 3508 = 84 columns
    // (311 × 120 / 439 would give 85).
    QImage reduced(311, 439, QImage::Format_RGB888);
    reduced.fill(QColor(10, 200, 30));
    // The third argument is the size of the whole page and decides the thumbnail's size; the
    // pixels come from the reduced image.
    std::unique_ptr<QImage> thumbnail = scaleToFit(&reduced, 120, QSize(2481, 3508));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(84, 120));
    // A flat page must keep its exact colour through the scaling.
    EXPECT_EQ(thumbnail->pixel(40, 60), qRgb(10, 200, 30));
    // A page within the item is copied as it is.
    QImage small(100, 50, QImage::Format_RGB888);
    small.fill(Qt::blue);
    // Here the stated page size equals the image's own, and both sides lie within 120.
    thumbnail = scaleToFit(&small, 120, QSize(100, 50));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(100, 50));
    // A default QSize is invalid, and without a page size no thumbnail is made, though the image
    // itself is usable.
    EXPECT_FALSE(scaleToFit(&small, 120, QSize()));
}

} // namespace
