// Blank pages are told from pages with content, whatever dust the scanner adds.
#include "ImgProcTestSupport.h"

#include <atomic>
#include <thread>

using namespace imgproc_test;

namespace {

// Pages at 200 dpi, about A5.
constexpr uint32_t kWidth = 1170, kHeight = 1650;

Image whitePage() {
    return solidImage(2, kWidth, kHeight, 240);
}

// Takes the page over and hands it back. The remainders keep specks at least 90 pixels from every
// border, so they count as dust on the page and not in the margin. Speck 3 lands at column 93, row
// 351.
Image withSpecks(Image page) {
    // Dust: 60 spots of 2 x 2 pixels (1/100 inch) spread over the page.
    for (uint32_t i = 0; i < 60; ++i)
        fillRect(page.get(), 90 + (i * 331) % (kWidth - 180), 90 + (i * 577) % (kHeight - 180), 2, 2, 30);
    return page;
}

Image withTextLine() {
    // Places the line at row 825, in the middle of the page and far from any margin.
    PixPtr text = textPix(kWidth, kHeight, "Minutes of the meeting, page 4", 200, int(kHeight / 2));
    return imageOfPix(text.get());
}

Image withMarginEdge() {
    // The dark edge of the scanner's lid along the left and bottom borders, inside the margin.
    Image page = whitePage();
    // At 200 dpi the left band is 1/8 inch wide and the bottom band 0.15 inch high.
    fillRect(page.get(), 0, 0, 25, kHeight, 15);
    fillRect(page.get(), 0, kHeight - 30, kWidth, 30, 15);
    return page;
}

Image greyPaper() {
    // Evenly dark paper must still count as blank, so darkness alone is not content.
    return solidImage(3, kWidth, kHeight, 150);
}

Image blackAndWhiteWithText() {
    Image page = solidImage(1, kWidth, kHeight, 255);
    // Twelve black blocks of 25 by 35 pixels with gaps of 15 stand in for letters, ending at
    // column 665.
    for (uint32_t i = 0; i < 12; ++i)
        fillRect(page.get(), 200 + i * 40, 600, 25, 35, 0);
    return page;
}

struct BlankCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. The page is made only
    // when its test runs, not when the cases are registered.
    Image (*make)();
    int blank;
};

void PrintTo(const BlankCase& c, std::ostream* out) {
    *out << c.name;
}

class BlankCheck : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankCheck, TellsBlankPagesFromPagesWithContent) {
    Image page = GetParam().make();
    int blank = -1;
    ASSERT_EQ(VLImgProc_ImageBlankCheck(page.get(), nullptr, &blank), 0);
    // Compares truth values only, so any non-zero answer means blank here; the thread test below
    // insists on 1.
    EXPECT_EQ(blank != 0, GetParam().blank != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BlankCheck,
    ::testing::Values(BlankCase{"White", whitePage, 1},
                      BlankCase{"WhiteWithSpecks", [] { return withSpecks(whitePage()); }, 1},
                      BlankCase{"LineOfText", withTextLine, 0},
                      BlankCase{"DarkEdgesInTheMargin", withMarginEdge, 1},
                      BlankCase{"PlainGreyPaper", greyPaper, 1},
                      BlankCase{"BlackAndWhiteWithText", blackAndWhiteWithText, 0}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

TEST(BlankCheckArguments, RefuseParametersAndNullPointers) {
    Image page = whitePage();
    int blank = 0;
    int params = 0;
    // The second argument must be null: even a valid pointer is refused.
    EXPECT_EQ(VLImgProc_ImageBlankCheck(page.get(), &params, &blank), 3);
    EXPECT_EQ(VLImgProc_ImageBlankCheck(page.get(), nullptr, nullptr), 3);
    EXPECT_EQ(VLImgProc_ImageBlankCheck(nullptr, nullptr, &blank), 3);
}

TEST(BlankCheckThreads, GivesTheSameAnswersOnManyThreadsAtOnce) {
    // All threads share these two images, so the check must not alter its input or keep state
    // between calls.
    Image text = withTextLine();
    Image dusty = withSpecks(whitePage());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                // -1 is neither answer, so a result left unwritten counts as wrong.
                int blankText = -1, blankDusty = -1;
                if (VLImgProc_ImageBlankCheck(text.get(), nullptr, &blankText) != 0 || blankText != 0)
                    ++wrong;
                if (VLImgProc_ImageBlankCheck(dusty.get(), nullptr, &blankDusty) != 0 || blankDusty != 1)
                    ++wrong;
            }
        });
    // Joining comes before the count is read and before the images and counter, captured by
    // reference, go out of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
