// Arithmetic of the page viewer and of the shared scroll bars, without widgets.
#include "PageScrollBars.h"
#include "ViewGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vg = view_geometry;

namespace {

// The lower-case pair is the area to fit into and the upper-case pair is the picture. The four
// edges are the expected rectangle in that area and stay 0 where valid is false.
struct FitCase {
    int w, h, W, H;
    bool valid;
    double left, top, right, bottom;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FitCase. Without it a failing case would be reported as raw bytes. The default test names are
// indexes, so the text may hold any characters.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.W << "x" << c.H << "_in_" << c.w << "x" << c.h;
}

class FitTest : public testing::TestWithParam<FitCase> {};

// Scale is the smaller of the two ratios, held at 1. For 1000 × 2000 in 800 × 600 that is min(0.8,
// 0.3) = 0.3, giving 300 × 600 and left = (800 - 300) / 2 = 250.
TEST_P(FitTest, PlacesThePictureCentredAndNeverEnlarged) {
    const FitCase& c = GetParam();
    const ScrollRect r = vg::fit(c.w, c.h, c.W, c.H);
    ASSERT_EQ(r.valid, c.valid);
    // A refused fit has no edges to compare; only the flag counts.
    if (!c.valid) return;
    EXPECT_DOUBLE_EQ(r.left, c.left);
    EXPECT_DOUBLE_EQ(r.top, c.top);
    EXPECT_DOUBLE_EQ(r.right, c.right);
    EXPECT_DOUBLE_EQ(r.bottom, c.bottom);
}

// A zero side on either the area or the picture is refused. So is 1 × 100000 in 10 × 10, because
// the scale 0.0001 would leave a width of only 0.0001. The prefix can be the same for each suite
// here, since the suite name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Cases, FitTest,
                         testing::Values(FitCase{800, 600, 300, 200, true, 250, 200, 550, 400}, // real size
                                         FitCase{800, 600, 800, 600, true, 0, 0, 800, 600},     // just fits
                                         FitCase{800, 600, 1600, 1200, true, 0, 0, 800, 600},   // equal ratio
                                         FitCase{800, 600, 1000, 2000, true, 250, 0, 550, 600}, // tall
                                         FitCase{800, 600, 2000, 500, true, 0, 200, 800, 400},  // wide
                                         FitCase{0, 600, 300, 200, false, 0, 0, 0, 0},
                                         FitCase{800, 0, 300, 200, false, 0, 0, 0, 0},
                                         FitCase{800, 600, 0, 200, false, 0, 0, 0, 0},
                                         FitCase{10, 10, 1, 100000, false, 0, 0, 0, 0})); // too thin

// Horizontal input and result only; the test fixes the vertical extent at 0 to 50.
struct ClampCase {
    double left, width;
    bool vBar;
    double expectedLeft;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << "left" << c.left << "_width" << c.width << (c.vBar ? "_bar" : "");
}

class ClampTest : public testing::TestWithParam<ClampCase> {};

// The view is 100 × 100 and a shown bar takes 10 of it. Content wider than the room left is
// shifted just far enough to close a gap, and its size must not change. Narrower content is
// centred whatever its left edge was.
TEST_P(ClampTest, LeavesNoGapAtOneSideWhileOverflowingAtTheOther) {
    const ClampCase& c = GetParam();
    ScrollRect r{c.left, 0, c.left + c.width, 50, true};
    vg::clamp(r, 100, 100, 10, false, c.vBar);
    EXPECT_DOUBLE_EQ(r.left, c.expectedLeft);
    EXPECT_DOUBLE_EQ(r.width(), c.width);
    // (100 - 50) / 2 = 25: no horizontal bar is shown, so the full height counts.
    EXPECT_DOUBLE_EQ(r.top, 25.0) << "fits vertically: centred";
}

// With left -150 and width 200 the right edge is at 50, so the content moves to 100 - 200 = -100,
// or to 90 - 200 = -110 beside the bar. A width of 95 fits in 100 and is centred at 2.5, but
// overflows 90, where left 0 already leaves no gap.
INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
                         testing::Values(ClampCase{-20, 50, false, 25},     // fits: centred
                                         ClampCase{-150, 200, false, -100}, // gap at the right
                                         ClampCase{30, 200, false, 0},      // gap at the left
                                         ClampCase{-150, 200, true, -110},  // the bar takes room
                                         ClampCase{0, 95, true, 0},         // overflows only with the bar
                                         ClampCase{0, 95, false, 2.5}));

// Content size first, then whether bars are allowed, then which of the two are expected.
struct BarsCase {
    double sw, sh;
    bool enabled;
    bool h, v;
};

void PrintTo(const BarsCase& c, std::ostream* os) {
    *os << c.sw << "x" << c.sh << (c.enabled ? "" : "_disabled");
}

class BarsTest : public testing::TestWithParam<BarsCase> {};

// One bar can force the other, because it takes 10 from the other direction's room in the 100 ×
// 100 view.
TEST_P(BarsTest, ShowsBarsOnlyBeyondTheThresholds) {
    const BarsCase& c = GetParam();
    const vg::Bars bars = vg::barsFor(c.sw, c.sh, 100, 100, 10, c.enabled);
    EXPECT_EQ(bars.h, c.h);
    EXPECT_EQ(bars.v, c.v);
}

// Content exactly as large as the room needs no bar. 101 × 90 needs the horizontal one, and 90
// still fits the remaining height of 90; at 101 × 91 the 91 no longer fits, so both appear. 90 ×
// 101 and 91 × 101 mirror this.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarsTest,
    testing::Values(BarsCase{100, 100, true, false, false}, BarsCase{101, 90, true, true, false},
                    BarsCase{101, 91, true, true, true}, BarsCase{90, 101, true, false, true},
                    BarsCase{91, 101, true, true, true}, BarsCase{500, 500, false, false, false}));

// The arguments are the current size, then the image size. One step multiplies by 1.2, and the cap
// is 20 times the image.
TEST(ViewZoom, StepsByTheFactorUpToTwentyTimes) {
    vg::Size next;
    ASSERT_TRUE(vg::zoomInSize(100, 50, 100, 50, false, &next));
    EXPECT_DOUBLE_EQ(next.width, 120);
    EXPECT_DOUBLE_EQ(next.height, 60);
    ASSERT_TRUE(vg::zoomInSize(1900, 950, 100, 50, false, &next)) << "19 times";
    // 1900 × 1.2 = 2280 would pass the cap of 20 × 100, so the step is cut to 2000 and still
    // counts as a zoom.
    EXPECT_DOUBLE_EQ(next.width, 2000);
    EXPECT_DOUBLE_EQ(next.height, 1000);
    EXPECT_FALSE(vg::zoomInSize(2000, 1000, 100, 50, false, &next)) << "at the cap";
    // Within rounding of the cap in percent: the cap itself.
    ASSERT_TRUE(vg::zoomInSize(1666400, 16664, 100000, 1000, false, &next));
    // 1666400 × 1.2 = 1999680, which is 1999.68 percent of the image and rounds to 2000, so the
    // result snaps to the exact cap.
    EXPECT_DOUBLE_EQ(next.width, 2000000);
}

TEST(ViewZoom, CtrlStepsOnePercentOfTheImageAtLeastOnePixel) {
    vg::Size next;
    ASSERT_TRUE(vg::zoomInSize(1000, 50, 1000, 50, true, &next));
    EXPECT_DOUBLE_EQ(next.width, 1010);
    // One percent of 50 is 0.5, raised to one whole pixel. Each side gets its own minimum, so a
    // flat image changes its proportions slightly.
    EXPECT_DOUBLE_EQ(next.height, 51);
    ASSERT_TRUE(vg::zoomOutSize(1000, 800, 1000, 800, 750, 600, true, &next));
    EXPECT_DOUBLE_EQ(next.width, 990);
    EXPECT_DOUBLE_EQ(next.height, 792);
}

// The third pair of sizes is the fit size, the floor for zooming out. 1200 / 1.2 = 1000 lies above
// it; 800 / 1.2 is about 667, below 750, so the floor is taken. A size already at the floor is
// refused.
TEST(ViewZoom, ZoomOutStopsAtTheFitSize) {
    vg::Size next;
    ASSERT_TRUE(vg::zoomOutSize(1200, 960, 1000, 800, 750, 600, false, &next));
    EXPECT_DOUBLE_EQ(next.width, 1000);
    EXPECT_DOUBLE_EQ(next.height, 800);
    ASSERT_TRUE(vg::zoomOutSize(800, 640, 1000, 800, 750, 600, false, &next));
    EXPECT_DOUBLE_EQ(next.width, 750) << "below the floor: the floor";
    EXPECT_DOUBLE_EQ(next.height, 600);
    EXPECT_FALSE(vg::zoomOutSize(750, 600, 1000, 800, 750, 600, false, &next));
    EXPECT_FALSE(vg::zoomInSize(10, 10, 0, 10, false, &next)) << "no image";
}

// Image size and bar permission go in; the displayed size and the need for a vertical bar come
// out.
struct WidthCase {
    int W, H;
    bool enabled;
    double width, height;
    bool vBar;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.W << "x" << c.H << (c.enabled ? "" : "_disabled");
}

class FitWidthTest : public testing::TestWithParam<WidthCase> {};

// The view is 800 × 600 with bars 10 thick. The full width is tried first, and the bar's 10 are
// given up only if the picture is still too tall afterwards.
TEST_P(FitWidthTest, FillsTheWidthWithTheVerticalBarWhenNeeded) {
    const WidthCase& c = GetParam();
    const vg::WidthFit r = vg::fitWidth(800, 600, c.W, c.H, 10, c.enabled);
    EXPECT_DOUBLE_EQ(r.size.width, c.width);
    EXPECT_DOUBLE_EQ(r.size.height, c.height);
    EXPECT_EQ(r.vBar, c.vBar);
}

// 1000 × 2000 is 1600 high at width 800 and 1580 at 790, so the bar stays. 1000 × 755 is 604 high
// at 800 but about 596 at 790: the bar would remove its own cause, so the full width is kept
// without it. 10 × 10 would need 80 times to fill the width and stops at 200.
INSTANTIATE_TEST_SUITE_P(Cases, FitWidthTest,
                         testing::Values(WidthCase{1000, 2000, true, 790, 1580, true},
                                         WidthCase{1000, 2000, false, 800, 1600, false},
                                         WidthCase{1000, 600, true, 800, 480, false},
                                         WidthCase{10, 10, true, 200, 200, false}, // the 20 times cap
                                         // Taller than the widget only without the bar: no bar.
                                         WidthCase{1000, 755, true, 800, 604, false}));

// The anchor keeps its place on screen while its distance to each edge scales. Doubling about (25,
// 25) gives left = 25 - 25 × 2 = -25; without an anchor the centre (50, 25) is held, so left = 50
// - 100 = -50.
TEST(ViewResize, KeepsTheAnchorPointOrTheCentre) {
    const ScrollRect r{0, 0, 100, 50, true};
    const QPointF anchor(25, 25);
    const ScrollRect anchored = vg::resized(r, 200, 100, &anchor);
    EXPECT_DOUBLE_EQ(anchored.left, -25);
    EXPECT_DOUBLE_EQ(anchored.top, -25);
    EXPECT_DOUBLE_EQ(anchored.right, 175);
    const ScrollRect centred = vg::resized(r, 200, 100, nullptr);
    EXPECT_DOUBLE_EQ(centred.left, -50);
    EXPECT_DOUBLE_EQ(centred.top, -25);
    // A vanishing or zero width gives an invalid rectangle, and an invalid input stays invalid.
    EXPECT_FALSE(vg::resized(r, 0.0005, 10, nullptr).valid);
    EXPECT_FALSE(vg::resized(r, 0, 10, nullptr).valid);
    EXPECT_FALSE(vg::resized(ScrollRect{}, 10, 10, nullptr).valid);
}

// The expected pixel matters only where inside is true.
struct PixelCase {
    ScrollRect rect;
    QPoint point;
    bool inside;
    QPoint pixel;
};

// The 300 is the image width used in the test below; both must change together. An invalid
// rectangle prints scale 0.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << "at" << c.point.x() << "_" << c.point.y() << "_scale" << (c.rect.valid ? c.rect.width() / 300 : 0);
}

class PixelAtTest : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelAtTest, FindsTheImagePixelUnderThePoint) {
    const PixelCase& c = GetParam();
    // A start value that no case expects, so a success that wrote nothing would not pass for pixel
    // (0, 0).
    QPoint pixel(-7, -7);
    ASSERT_EQ(vg::pixelAt(c.rect, 300, 200, c.point, &pixel), c.inside);
    if (c.inside) {
        EXPECT_EQ(pixel, c.pixel);
    }
}

// A 300 × 200 image at real size centred in 800 × 600, and the same image at twice its size from
// the origin.
const ScrollRect kRealSize{250, 200, 550, 400, true};
const ScrollRect kDouble{0, 0, 600, 400, true};

// Right and bottom edges are exclusive: x 549 is the last column, 299, and 550 is outside. At
// double size 5 / 2 = 2.5 is rounded down to pixel 2.
INSTANTIATE_TEST_SUITE_P(Cases, PixelAtTest,
                         testing::Values(PixelCase{kRealSize, {250, 200}, true, {0, 0}},
                                         PixelCase{kRealSize, {549, 399}, true, {299, 199}},
                                         PixelCase{kRealSize, {550, 200}, false, {}},
                                         PixelCase{kRealSize, {249, 200}, false, {}},
                                         PixelCase{kDouble, {5, 5}, true, {2, 2}},
                                         PixelCase{ScrollRect{}, {5, 5}, false, {}}));

// ---- shared scroll bars ----

ScrollBarFrame frame(int w, int h, bool hShown, bool vShown, double contentWidth, double contentHeight) {
    // No scroll position is set here, so the sliders in the tests below stand at the start of
    // their tracks.
    ScrollBarFrame f;
    f.width = w;
    f.height = h;
    f.hShown = hShown;
    f.vShown = vShown;
    f.contentWidth = contentWidth;
    f.contentHeight = contentHeight;
    return f;
}

// Bars and buttons are 10 thick. With both shown each bar stops 10 short and leaves the corner
// square to neither; a bar shown alone runs the full 400.
TEST(PageScrollBars, PartRectanglesOfBothBars) {
    PageScrollBars bars;
    const ScrollBarFrame f = frame(400, 300, true, true, 800, 600);
    EXPECT_EQ(bars.hBarRect(f), QRect(0, 290, 390, 10));
    EXPECT_EQ(bars.rightButtonRect(f), QRect(380, 290, 10, 10));
    EXPECT_EQ(bars.vBarRect(f), QRect(390, 0, 10, 290));
    EXPECT_EQ(bars.bottomButtonRect(f), QRect(390, 280, 10, 10));
    EXPECT_EQ(bars.cornerRect(f), QRect(390, 290, 10, 10));
    const ScrollBarFrame alone = frame(400, 300, true, false, 800, 0);
    EXPECT_EQ(bars.hBarRect(alone), QRect(0, 290, 400, 10));
    EXPECT_EQ(bars.rightButtonRect(alone), QRect(390, 290, 10, 10));
}

// The slider lies on the track, so it must be tested before it. x 15 is just past the left button
// and hits the slider, while 300 is beyond the slider's end.
TEST(PageScrollBars, HitTestOrderSliderButtonsTrackCorner) {
    PageScrollBars bars;
    const ScrollBarFrame f = frame(400, 300, true, true, 800, 600);
    const struct {
        QPoint point;
        int part;
    } cases[] = {{{5, 295}, kLeftButton}, {{385, 295}, kRightButton}, {{15, 295}, kHSlider},
                 {{300, 295}, kHTrack},   {{395, 5}, kUpButton},      {{395, 285}, kDownButton},
                 {{395, 15}, kVSlider},   {{395, 250}, kVTrack},      {{395, 295}, kCorner},
                 {{200, 150}, kNoPart}};
    for (const auto& c : cases)
        EXPECT_EQ(bars.partAt(f, c.point), c.part) << c.point.x() << "," << c.point.y();
    // The same point is the left button while the bar is shown; a hidden bar takes no hits.
    EXPECT_EQ(bars.partAt(frame(400, 300, false, false, 800, 600), QPoint(5, 295)), kNoPart);
}

// The track is the bar less its two buttons, 400 - 20 = 380. For content of 100000 the
// proportional slider would be about 1.5 long, so the minimum of 8 applies and only 380 - 8 = 372
// is free to drag along.
TEST(PageScrollBars, SliderDragDistanceWithTheDegenerateCases) {
    PageScrollBars bars;
    // Natural slider: content moves by the track ratio.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(400, 300, true, false, 800, 0), true, 10),
                     10.0 * 800 / 380);
    // Minimum-length slider: the free track maps onto the hidden content.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(400, 300, true, false, 100000, 0), true, 10),
                     10.0 * (100000 - 400) / (380 - 8));
    // Nothing to scroll, no track, or a minimum slider that fills the track: no movement.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(400, 300, true, false, 0, 0), true, 10), 0);
    // 15 - 20 is negative, so there is no track.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(15, 300, true, false, 800, 0), true, 10), 0);
    // 28 - 20 = 8 is exactly the minimum slider; the free track is 0 and would otherwise be the
    // divisor.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(28, 300, true, false, 100000, 0), true, 10), 0);
    // The vertical bar along the height.
    EXPECT_DOUBLE_EQ(bars.sliderDragDistance(frame(400, 300, false, true, 0, 600), false, 7),
                     7.0 * 600 / 280);
}

// The track is 25 - 20 = 5, shorter than the minimum slider. The slider keeps its 8 and must not
// start before x 10, where the left button ends.
TEST(PageScrollBars, SliderRectangleStaysInsideATinyWidget) {
    PageScrollBars bars;
    const QRect slider = bars.hSliderRect(frame(25, 25, true, false, 1000, 0));
    EXPECT_EQ(slider.width(), 8) << "minimum length";
    EXPECT_GE(slider.left(), 10);
}

} // namespace
