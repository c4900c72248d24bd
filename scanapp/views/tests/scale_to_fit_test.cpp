// scaleToFit: thumbnails fit the item square and small pictures are never enlarged.
#include "ScaleToFit.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    const char* name;
    int width, height, size;
    int outWidth, outHeight;
};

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
