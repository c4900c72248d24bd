// scaleToFit: thumbnails fit the item square and small pictures are never enlarged.
#include "ScaleToFit.h"

#include <gtest/gtest.h>

namespace {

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
    QImage source(t.width, t.height, QImage::Format_RGB888);
    source.fill(Qt::red);
    auto result = scaleToFit(&source, t.size);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width(), t.outWidth);
    EXPECT_EQ(result->height(), t.outHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleToFitTest,
                         testing::Values(ScaleCase{"A4Portrait", 2480, 3508, 120, 84, 120},
                                         ScaleCase{"SmallKept", 100, 50, 120, 100, 50},
                                         ScaleCase{"Landscape", 300, 100, 120, 120, 40},
                                         ScaleCase{"SquareExactFit", 120, 120, 120, 120, 120}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ScaleToFitTest, SmallImageIsDeepCopy) {
    QImage source(10, 10, QImage::Format_RGB888);
    source.fill(Qt::blue);
    auto result = scaleToFit(&source, 120);
    ASSERT_TRUE(result);
    source.fill(Qt::green);
    EXPECT_EQ(result->pixelColor(0, 0), QColor(Qt::blue));
}

TEST(ScaleToFitTest, NullGivesNull) {
    EXPECT_FALSE(scaleToFit(nullptr, 120));
    QImage empty;
    EXPECT_FALSE(scaleToFit(&empty, 120));
}

} // namespace

namespace {

// A 4 × 2 picture of the format, pixels given as red, green, blue.
QImage picture(QImage::Format format, const std::vector<QRgb>& pixels) {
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
    const bool grey = format == QImage::Format_Grayscale8;
    // Left half: 0 and 100 (and 200, 40 below); right half all 255.
    const auto value = [&](int r, int g, int b) { return grey ? qRgb(r, r, r) : qRgb(r, g, b); };
    const QImage source =
        picture(format, {value(0, 10, 20), value(100, 30, 40), value(255, 255, 255), value(255, 255, 255),
                         value(200, 50, 60), value(40, 70, 80), value(255, 255, 255), value(255, 255, 255)});
    const QImage reduced = scaleDown(source, 2, 1);
    ASSERT_EQ(reduced.size(), QSize(2, 1));
    EXPECT_EQ(reduced.pixel(0, 0), value(85, 40, 50)) << "(0 + 100 + 200 + 40) / 4 = 85";
    EXPECT_EQ(reduced.pixel(1, 0), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ScaleDownTest,
    testing::Values(ReduceCase{"Grey", QImage::Format_Grayscale8}, ReduceCase{"RGB", QImage::Format_RGB888},
                    ReduceCase{"BGR", QImage::Format_BGR888}, ReduceCase{"RGBA", QImage::Format_RGBA8888},
                    ReduceCase{"RGB32", QImage::Format_RGB32}, ReduceCase{"ARGB32", QImage::Format_ARGB32},
                    ReduceCase{"RGBX", QImage::Format_RGBX8888}),
    [](const testing::TestParamInfo<ReduceCase>& info) { return std::string(info.param.name); });

TEST(ScaleDownTest, UnevenFactorsCoverEveryTargetPixel) {
    QImage source(7, 5, QImage::Format_RGB888);
    source.fill(QColor(10, 20, 30));
    const QImage reduced = scaleDown(source, 3, 2);
    ASSERT_EQ(reduced.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(reduced.pixel(x, y), qRgb(10, 20, 30)) << x << "," << y;
}

TEST(ScaleDownTest, EnlargingAndEmptySizes) {
    QImage source(2, 2, QImage::Format_RGB888);
    source.fill(Qt::red);
    EXPECT_EQ(scaleDown(source, 4, 4).size(), QSize(4, 4));
    EXPECT_TRUE(scaleDown(source, 0, 4).isNull());
    EXPECT_TRUE(scaleDown(QImage(), 1, 1).isNull());
}

} // namespace
