/*
 * Checks the editing helpers that work without a window: arrow outlines, zoom steps and fit scale,
 * crop parameters, the choice of files to rotate, and gamma text. The larger groups are tables: a
 * case struct pairs an input with its expected result, one TEST_P body runs each case, and PrintTo
 * labels it in failures. Expected values are literals, so a changed constant in a helper shows up
 * here. The gamma test swaps the process-wide locale, so it has to reach its last line to put the
 * old one back.
 */
#include "AdjustSettings.h"
#include "AutoCropOptions.h"
#include "EditorGeometry.h"
#include "MultiRotateFiles.h"

#include <gtest/gtest.h>

#include <locale>
#include <ostream>

namespace {

// The absolute tolerance absorbs rounding in computed corners. EXPECT instead of ASSERT lets one
// run report every wrong corner, each named by what.
void expectNear(const QPointF& actual, const QPointF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3) << what;
}

// barb1 and shoulder1 lie on one side of the shaft, shoulder2 and barb2 on the other. A barb sits
// 25 back from the tip and 15 aside, a shoulder 22 back and 10 aside: a tip at (200, 100) pointing
// right gives (175, 85) and (178, 90).
struct ArrowCase {
    QPointF tail;
    QPointF tip;
    QPointF barb1, shoulder1, shoulder2, barb2;
};

// gtest finds this overload through the namespace of ArrowCase, so the two must stay together;
// without it a failing case prints as raw bytes.
void PrintTo(const ArrowCase& c, std::ostream* out) {
    *out << "from " << c.tail.x() << "," << c.tail.y() << " to " << c.tip.x() << "," << c.tip.y();
}

class ArrowOutline : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowOutline, RunsTipBarbShoulderTailShoulderBarbTip) {
    const ArrowCase& c = GetParam();
    const QPolygonF outline = arrowOutline(c.tail, c.tip);
    // Fatal, because the indexes below would run past the end of a shorter outline.
    ASSERT_EQ(outline.size(), 7);
    expectNear(outline[0], c.tip, "tip");
    expectNear(outline[1], c.barb1, "first barb");
    expectNear(outline[2], c.shoulder1, "first shoulder");
    expectNear(outline[3], c.tail, "tail");
    expectNear(outline[4], c.shoulder2, "second shoulder");
    expectNear(outline[5], c.barb2, "second barb");
    expectNear(outline[6], c.tip, "closing tip");
}

// The diagonal case has length 50 and direction (-0.6, -0.8). Going 25 back from (70, 60) gives
// (85, 80), and 15 aside along (-0.8, 0.6) gives the first barb, (73, 89).
INSTANTIATE_TEST_SUITE_P(Directions, ArrowOutline,
                         testing::Values(
                             // to the right
                             ArrowCase{{100, 100}, {200, 100}, {175, 85}, {178, 90}, {178, 110}, {175, 115}},
                             // to the left: the barbs swap sides
                             ArrowCase{{200, 100}, {100, 100}, {125, 115}, {122, 110}, {122, 90}, {125, 85}},
                             // straight down (+90 degrees)
                             ArrowCase{{50, 0}, {50, 100}, {65, 75}, {60, 78}, {40, 78}, {35, 75}},
                             // straight up (-90 degrees)
                             ArrowCase{{50, 100}, {50, 0}, {35, 25}, {40, 22}, {60, 22}, {65, 25}},
                             // up and to the left, the quadrant atan alone gets wrong
                             ArrowCase{
                                 {100, 100}, {70, 60}, {73, 89}, {75.2, 83.6}, {91.2, 71.6}, {97, 71}}));

TEST(ArrowOutlineTest, APointArrowStillHasSevenPoints) {
    const QPolygonF outline = arrowOutline({10, 10}, {10, 10});
    ASSERT_EQ(outline.size(), 7);
    // An arrow without length is treated as pointing up: 25 below the tip is y = 35, and 15 to the
    // left is x = -5.
    expectNear(outline[1], {-5, 35}, "barb of an arrow of length 0 points back (upwards is -90 degrees)");
}

struct ZoomCase {
    float scale;
    int index;
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << "scale " << c.scale;
}

class EditorZoomIndex : public testing::TestWithParam<ZoomCase> {};

TEST_P(EditorZoomIndex, IsTheFirstLargerFactor) {
    EXPECT_EQ(editorZoomIndexForScale(GetParam().scale), GetParam().index) << GetParam().scale;
}

// The match is strict, so 0.1 itself moves on to index 1. The largest factor, 6.0 at index 13, is
// the exception: an equal scale stays at 13, and anything above gives 14, one past the end.
INSTANTIATE_TEST_SUITE_P(Scales, EditorZoomIndex,
                         testing::Values(ZoomCase{0.05f, 0}, ZoomCase{0.1f, 1}, ZoomCase{0.4975f, 4},
                                         ZoomCase{1.0f, 8}, ZoomCase{5.9f, 13}, ZoomCase{6.0f, 13},
                                         ZoomCase{6.5f, 14}, ZoomCase{100.0f, 14}));

// Five pixels come off each side of the view before dividing: 995 / 2000 = 0.4975 beats 500 / 1000
// = 0.5, and 600 / 100 = 6 beats 2000 / 100 = 20.
TEST(EditorFitScale, KeepsFivePixelsAndTheSmallerRatio) {
    EXPECT_FLOAT_EQ(editorFitScale(QSizeF(1000, 505), QSizeF(2000, 1000)), 0.4975f);
    EXPECT_FLOAT_EQ(editorFitScale(QSizeF(605, 2005), QSizeF(100, 100)), 6.0f);
    EXPECT_EQ(editorZoomIndexForScale(editorFitScale(QSizeF(1000, 505), QSizeF(2000, 1000))), 4);
}

struct CropCase {
    AutoCropOptions options;
    uint32_t convex, autoColor;
    double threshold;
    int32_t noise, indent;
};

AutoCropOptions cropOptions(bool fillBlank, bool convex, bool autoColor, bool advanced, int threshold,
                            int noise, int indent) {
    AutoCropOptions options;
    options.crop = true;
    options.fillBlank = fillBlank;
    options.convex = convex;
    options.autoColor = autoColor;
    options.useAdvancedParam = advanced;
    options.threshold = threshold;
    options.noise = noise;
    options.indent = indent;
    return options;
}

void PrintTo(const CropCase& c, std::ostream* out) {
    *out << "fill " << c.options.fillBlank << " advanced " << c.options.useAdvancedParam;
}

class AutoCropParamRecord : public testing::TestWithParam<CropCase> {};

TEST_P(AutoCropParamRecord, TakesOnlyTheOptionsTheirGroupsSwitchOn) {
    const CropCase& c = GetParam();
    const VLImgProcAutoCropParam param = autoCropParam(c.options);
    EXPECT_EQ(param.convex, c.convex);
    EXPECT_EQ(param.autoColor, c.autoColor);
    EXPECT_DOUBLE_EQ(param.threshold, c.threshold);
    EXPECT_EQ(param.noise, c.noise);
    EXPECT_EQ(param.indent, c.indent);
    EXPECT_EQ(param.reserved0, 0);
    EXPECT_EQ(param.reserved1, 1);
}

// Without fillBlank, convex is 1 and autoColor 0 whatever the options say; with it, both are
// passed on. Without the advanced switch, 90, 30 and 12 give way to 40, 8 and 5. The last case
// shows that an advanced 0 is a real value and does not fall back to a default.
INSTANTIATE_TEST_SUITE_P(
    Options, AutoCropParamRecord,
    testing::Values(CropCase{cropOptions(false, false, true, false, 90, 30, 12), 1, 0, 40.0, 8, 5},
                    CropCase{cropOptions(true, false, true, false, 90, 30, 12), 0, 1, 40.0, 8, 5},
                    CropCase{cropOptions(true, true, false, true, 90, 30, 12), 1, 0, 90.0, 30, 12},
                    CropCase{cropOptions(false, false, false, true, 0, 2, 0), 1, 0, 0.0, 2, 0}));

TEST(AutoCropWanted, NeedsCropDeskewOrFill) {
    AutoCropOptions options;
    // Advanced parameters only tune the work, so switching them on does not ask for any.
    options.useAdvancedParam = true;
    EXPECT_FALSE(autoCropWanted(options));
    // Each flag is set alone on fresh options, which proves that one is enough.
    for (bool AutoCropOptions::*flag :
         {&AutoCropOptions::crop, &AutoCropOptions::deskew, &AutoCropOptions::fillBlank}) {
        AutoCropOptions one;
        one.*flag = true;
        EXPECT_TRUE(autoCropWanted(one));
    }
}

struct PagesCase {
    int pageType;
    QVector<int> selected;
    int current;
    QStringList files;
};

void PrintTo(const PagesCase& c, std::ostream* out) {
    *out << "pages " << c.pageType << " current " << c.current << " selected " << c.selected.size();
}

class MultiRotatePageChoice : public testing::TestWithParam<PagesCase> {};

TEST_P(MultiRotatePageChoice, PicksFilesInListOrder) {
    const QStringList listed{"p1", "p2", "p3", "p4", "p5"};
    const PagesCase& c = GetParam();
    EXPECT_EQ(multiRotateFiles(c.pageType, listed, c.selected, c.current), c.files);
}

// Indexes count from 0, so current 2 is p3, while odd and even count pages from 1. The selection
// {3, 0, 3} comes back sorted and without its duplicate. A current index of -1 gives nothing even
// when a page is selected, and so do the unknown page types 5 and -1.
INSTANTIATE_TEST_SUITE_P(
    Choices, MultiRotatePageChoice,
    testing::Values(PagesCase{PagesCurrent, {}, 2, {"p3"}}, PagesCase{PagesCurrent, {1}, -1, {}},
                    PagesCase{PagesSelected, {3, 0, 3}, 1, {"p1", "p4"}}, PagesCase{PagesSelected, {}, 1, {}},
                    PagesCase{PagesOdd, {}, 0, {"p1", "p3", "p5"}}, PagesCase{PagesEven, {}, 0, {"p2", "p4"}},
                    PagesCase{PagesAll, {}, -1, {"p1", "p2", "p3", "p4", "p5"}}, PagesCase{5, {0}, 0, {}},
                    PagesCase{-1, {0}, 0, {}}));

TEST(MultiRotatePageChoiceTest, AnEmptyListGivesNothing) {
    // Index 0 is both selected and current here, yet it points at no entry of an empty list.
    for (int pageType = 0; pageType <= 4; ++pageType)
        EXPECT_TRUE(multiRotateFiles(pageType, {}, {0}, 0).isEmpty()) << pageType;
}

// A locale whose numbers use a decimal comma, as many users' do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(GammaText, ReadsAndWritesWithADecimalPointWhateverTheLocale) {
    // The locale takes ownership of the facet, so there is no delete. Streams created from here on
    // use the comma unless given another locale, and would then stop reading "0.29" at the point.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_DOUBLE_EQ(gammaFromText(QStringLiteral("0.29")), 0.29);
    EXPECT_DOUBLE_EQ(gammaFromText(QStringLiteral("1.0")), 1.0);
    // Leading blanks and trailing letters are skipped; text without a number, or none at all,
    // reads as 0.
    EXPECT_DOUBLE_EQ(gammaFromText(QStringLiteral(" 2.5x")), 2.5);
    EXPECT_DOUBLE_EQ(gammaFromText(QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(gammaFromText(QString()), 0.0);
    EXPECT_EQ(gammaText(1.0), QStringLiteral("1.000000"));
    EXPECT_EQ(gammaText(0.29), QStringLiteral("0.290000"));
    std::locale::global(saved);
}

} // namespace
