// Layout arithmetic of the page list: content sizes, bars, clamping and slider spans.
#include "ThumbLayout.h"

#include <gtest/gtest.h>

using namespace thumb_layout;

namespace {

// The expected sizes follow from a gap of 10 before, between and after the items. Three items of
// 120 in a line therefore take 3 × 120 + 4 × 10 = 400, and ten take 1310.
struct LayoutCase {
    const char* name;
    int W, H, B, s, c, type, n; // type: a ThumbLayoutType number
    int width, height;
    bool hBar, vBar;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class ComputeLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ComputeLayoutTest, GivesSizeAndBars) {
    const LayoutCase& t = GetParam();
    // The 10 is the gap, the same for all cases. The cast lets the table pass 7 as a layout type,
    // which is expected to be laid out as a grid.
    const LayoutResult r = computeLayout(t.W, t.H, 10, t.B, t.s, t.c, ThumbLayoutType(t.type), t.n);
    EXPECT_EQ(r.width, t.width);
    EXPECT_EQ(r.height, t.height);
    EXPECT_EQ(r.hBar, t.hBar);
    EXPECT_EQ(r.vBar, t.vBar);
}

// In the recomputed grid, three columns need exactly the 400 available, but ten items then make
// four rows of 4 × 140 + 5 × 10 = 610, more than 300. The vertical bar leaves 390, so two columns
// (270 wide) and five rows (5 × 140 + 6 × 10 = 760) remain.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ComputeLayoutTest,
    testing::Values(LayoutCase{"Empty", 400, 300, 10, 120, 20, 2, 0, 0, 0, false, false},
                    LayoutCase{"ColumnTallerThanWidget", 200, 300, 16, 120, 0, 1, 3, 140, 400, false, true},
                    // The vertical bar narrows the grid from 3 columns to 2.
                    LayoutCase{"GridRecomputedForBar", 400, 300, 10, 120, 20, 2, 10, 270, 760, false, true},
                    LayoutCase{"ShortRowNoBar", 800, 300, 10, 120, 20, 0, 3, 400, 160, false, false},
                    LayoutCase{"LongRowHorizontalBar", 400, 300, 10, 120, 20, 0, 10, 1310, 160, true, false},
                    // A row whose bar makes it too tall for what is left gets both bars.
                    LayoutCase{"RowBothBars", 400, 165, 10, 120, 20, 0, 10, 1310, 160, true, true},
                    LayoutCase{"OtherTypeIsGrid", 400, 1000, 10, 120, 20, 7, 4, 400, 310, false, false},
                    LayoutCase{"GridNeverBelowOneColumn", 100, 1000, 10, 120, 20, 2, 2, 140, 310, true,
                               false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(ClampContentTest, ColumnWithoutHorizontalBarIsCentred) {
    // The vertical bar takes 16 of the 200, so the column gets (184 - 140) / 2 = 22 on its left.
    // Its 400 of height exceeds the widget, so the top stays at 0 and is not centred.
    ScrollRect rect{0, 0, 140, 400};
    clampContent(200, 300, 16, ThumbLayoutType::Column, false, true, true, rect);
    EXPECT_DOUBLE_EQ(rect.left, 22.0);
    EXPECT_DOUBLE_EQ(rect.right, 162.0);
    EXPECT_DOUBLE_EQ(rect.top, 0.0);
}

TEST(ClampContentTest, ScrolledPastEndStopsAtEnd) {
    // The right edge starts at -3690, far left of the view, and is pulled back to 400 with the
    // width of 1310 kept.
    ScrollRect rect{-5000, 0, -5000 + 1310, 160};
    clampContent(400, 300, 10, ThumbLayoutType::Row, true, false, true, rect);
    EXPECT_DOUBLE_EQ(rect.right, 400.0);
    EXPECT_DOUBLE_EQ(rect.left, 400.0 - 1310.0);
    // The row is centred vertically in the room above the horizontal bar.
    EXPECT_DOUBLE_EQ(rect.top, (290.0 - 160.0) * 0.5);
}

// Unlike a row or a column, a grid that fits in both directions is not centred: it moves back to
// the origin and keeps its size.
TEST(ClampContentTest, SmallGridSticksToTopLeft) {
    ScrollRect rect{30, 40, 30 + 270, 40 + 150};
    clampContent(400, 300, 10, ThumbLayoutType::Grid, false, false, true, rect);
    EXPECT_DOUBLE_EQ(rect.left, 0.0);
    EXPECT_DOUBLE_EQ(rect.top, 0.0);
    EXPECT_DOUBLE_EQ(rect.right, 270.0);
    EXPECT_DOUBLE_EQ(rect.bottom, 150.0);
}

TEST(ClampContentTest, InvalidLayoutIsLeftAlone) {
    // The last flag is false here, so the rectangle must come back with the position it had.
    ScrollRect rect{30, 40, 50, 60};
    clampContent(400, 300, 10, ThumbLayoutType::Grid, false, false, false, rect);
    EXPECT_DOUBLE_EQ(rect.left, 30.0);
    EXPECT_DOUBLE_EQ(rect.top, 40.0);
}

// Offsets run from 0 down to the view length minus the content length, for example 400 - 1000 =
// -600 at the end.
struct SliderCase {
    const char* name;
    double offset, contentLength;
    int start, length;
};

void PrintTo(const SliderCase& c, std::ostream* out) {
    *out << c.name;
}

class SliderSpanTest : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderSpanTest, PlacesSlider) {
    const SliderCase& t = GetParam();
    // The track is 400 - 2 × 10 = 380 long. Content of 1000 gives a slider of 380 × 400 / 1000 =
    // 152, which starts at 380 - 152 = 228 when scrolled to the end.
    const SliderSpan span = sliderSpan(400, 10, false, 8, t.offset, t.contentLength);
    EXPECT_EQ(span.start, t.start);
    EXPECT_EQ(span.length, t.length);
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, SliderSpanTest,
    testing::Values(SliderCase{"NaturalAtStart", 0, 1000, 0, 152},
                    SliderCase{"NaturalAtEnd", -600, 1000, 228, 152},
                    // Natural length 2 is below the minimum 8: the slider runs the free track length.
                    SliderCase{"MinimumAtStart", 0, 100000, 0, 8},
                    SliderCase{"MinimumAtEnd", -99600, 100000, 372, 8}),
    [](const testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

// Adding a half and rounding down would turn -2.5 into -2, so the negative half is the case that
// matters.
TEST(RoundAwayTest, HalvesGoAwayFromZero) {
    EXPECT_EQ(roundAway(2.5), 3);
    EXPECT_EQ(roundAway(-2.5), -3);
    EXPECT_EQ(roundAway(-2.4), -2);
}

} // namespace
