/*
 * Turns page range texts and selections into lists of page indices and compares them with tables.
 * Typed pages count from 1 and the resulting indices from 0, so "1-3,5" gives 0, 1, 2, 4. The
 * validity check and the list builder see the same text, which keeps the two in agreement: text
 * the first refuses makes the second fall back to the selection.
 */
#include "PageRange.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Makes "10" the last valid page and "11" the first one out of range.
constexpr int kItems = 10;
// No valid row expects exactly these indices, so the fallback cannot be mistaken for a parsed
// result.
const std::vector<int> kSelected = {2, 4};

struct RangeCase {
    const char* text;
    bool valid;
    std::vector<int> pages; // what a nominated export takes, with items 2 and 4 selected
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class NominatedPages : public testing::TestWithParam<RangeCase> {};

TEST_P(NominatedPages, AreCheckedAndListedAgainstTenItems) {
    const RangeCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(isNominatedPagesValid(text, kItems), c.valid);
    EXPECT_EQ(buildPageList(PageRangeKind::Nominated, text, kItems, kSelected), c.pages);
}

// "5,1,5,3-4" shows sorting and merging: 4, 0, 4, 2, 3 becomes 0, 2, 3, 4. The eleven-digit number
// does not fit a 32-bit int and must be refused, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Table, NominatedPages,
    testing::Values(RangeCase{"1-3,5", true, {0, 1, 2, 4}}, RangeCase{"1,3,6", true, {0, 2, 5}},
                    RangeCase{"3-6", true, {2, 3, 4, 5}}, RangeCase{"5,1,5,3-4", true, {0, 2, 3, 4}},
                    RangeCase{"10", true, {9}}, RangeCase{"4-4", true, {3}},
                    RangeCase{"6-3", false, kSelected}, RangeCase{"0", false, kSelected},
                    RangeCase{"11", false, kSelected}, RangeCase{"1,,3", false, kSelected},
                    RangeCase{"3-", false, kSelected}, RangeCase{"-3", false, kSelected},
                    RangeCase{"1-2-3", false, kSelected}, RangeCase{"1,", false, kSelected},
                    RangeCase{"99999999999", false, kSelected}, RangeCase{"", false, kSelected}));

TEST(PageList, AllPagesIgnoreTheSelectionAndChosenPagesAreSortedWithoutDuplicates) {
    const std::vector<int> all = buildPageList(PageRangeKind::All, QStringLiteral("2"), kItems, kSelected);
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(buildPageList(PageRangeKind::Chosen, QStringLiteral("1-3"), kItems, {7, 1, 7, 3}),
              (std::vector<int>{1, 3, 7}));
}

TEST(PageList, AnInvalidPartDropsThePagesOfEarlierParts) {
    // Pages 1 and 2 are good on their own, but 12 exceeds the ten items, so the answer is the
    // selection and not {0, 1}.
    EXPECT_EQ(buildPageList(PageRangeKind::Nominated, QStringLiteral("1,2,12"), kItems, kSelected),
              kSelected);
}

} // namespace
