/*
 * Feeds scripted value reports to the option collectors and checks the flat vector they build:
 * current first, default second, then either the list items or minimum, maximum and step. A
 * callback receives a pointer to the value, its role bits, the constraint and the collector as
 * context. finishOptionValues has to follow the last report, before the vector is read. The
 * closing test covers vectors that are too short and a collection without a scanner.
 */
#include "caps/option_values.h"

#include <gtest/gtest.h>

namespace {

using caps::OptionValueCollector;
using vlsane::ConstraintList;
using vlsane::ConstraintNone;
using vlsane::ConstraintRange;

struct Reported {
    std::int32_t value;
    // Bits that may be combined: 0x01 default, 0x02 current, 0x04 minimum, 0x08 maximum, 0x10
    // step. A plain list item has 0.
    std::int32_t roles;
    std::int32_t constraint;
};

struct CollectorCase {
    // Also becomes the test name suffix, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::vector<Reported> script;
    std::vector<std::int32_t> expected;
};
void PrintTo(const CollectorCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::int32_t> collect(const std::vector<Reported>& script) {
    std::vector<std::int32_t> values;
    OptionValueCollector<std::int32_t> collector;
    // The collector keeps only a pointer, so the vector must outlive it.
    collector.values = &values;
    for (const Reported& r : script)
        EXPECT_TRUE(caps::onIntOptionValue(&r.value, r.roles, r.constraint, &collector));
    caps::finishOptionValues(collector);
    return values;
}

class CollectorScripts : public ::testing::TestWithParam<CollectorCase> {};

TEST_P(CollectorScripts, ShapeTheListAsCurrentDefaultThenItemsOrRange) {
    EXPECT_EQ(collect(GetParam().script), GetParam().expected);
}

// In a list, a value with a current or default role is also appended as an item: 200 with 0x02
// fills slot 0 and appears again among the items. The step bit prevents that, so 7 with 0x12
// becomes current only. A missing role leaves 0 in its slot.
INSTANTIATE_TEST_SUITE_P(
    OptionValues, CollectorScripts,
    ::testing::Values(
        CollectorCase{"list_items_with_roles_apart",
                      {{100, 0, ConstraintList}, {200, 0x02, ConstraintList}, {300, 0x01, ConstraintList}},
                      {200, 300, 100, 200, 300}},
        CollectorCase{"current_reported_alone_is_an_item_too",
                      {{5, 0x02, ConstraintList},
                       {1, 0, ConstraintList},
                       {5, 0, ConstraintList},
                       {9, 0, ConstraintList}},
                      {5, 0, 5, 1, 5, 9}},
        CollectorCase{"range_drops_appended_values",
                      {{50, 0x04, ConstraintRange},
                       {200, 0x08, ConstraintRange},
                       {10, 0x10, ConstraintRange},
                       {100, 0x02, ConstraintRange},
                       {150, 0x01, ConstraintRange}},
                      {100, 150, 50, 200, 10}},
        CollectorCase{
            "step_bit_is_never_an_item", {{7, 0x12, ConstraintList}, {3, 0, ConstraintList}}, {7, 0, 3}},
        CollectorCase{"no_constraint_gives_five_elements", {{4, 0x03, ConstraintNone}}, {4, 4, 0, 0, 0}},
        CollectorCase{"nothing_reported_gives_zeros", {}, {0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionValues, LastConstraintDecidesTheShapeAndReachesTheOptionalOut) {
    std::vector<std::int32_t> values;
    std::int32_t constraintOut = -1;
    OptionValueCollector<std::int32_t> collector;
    collector.values = &values;
    collector.constraintOut = &constraintOut;
    const std::int32_t a = 1, b = 2;
    caps::onIntOptionValue(&a, 0x02, ConstraintList, &collector);
    // The range constraint comes last and wins, so the 1 appended under the list constraint is
    // dropped and minimum, maximum and step stay 0.
    caps::onIntOptionValue(&b, 0x01, ConstraintRange, &collector);
    caps::finishOptionValues(collector);
    EXPECT_EQ(constraintOut, ConstraintRange);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 0, 0, 0}));
}

TEST(OptionValues, CollectorWithoutListOnlyKeepsTheRoles) {
    // The values pointer is left unset; finishing must cope with that and keep both roles
    // readable.
    OptionValueCollector<std::string> collector;
    const std::string text = "abc";
    caps::onStringOptionValue(&text, 0x03, ConstraintNone, &collector);
    caps::finishOptionValues(collector);
    EXPECT_EQ(collector.current, "abc");
    EXPECT_EQ(collector.defaultValue, "abc");
}

TEST(OptionValues, BoolValuesAreOneByteAndAnyNonZeroIsTrue) {
    std::vector<bool> values;
    OptionValueCollector<bool> collector;
    collector.values = &values;
    // The callback reads a single byte, so the sources are uint8_t; 7 must come out as true.
    const std::uint8_t on = 7, off = 0;
    caps::onBoolOptionValue(&on, 0x02, ConstraintNone, &collector);
    caps::onBoolOptionValue(&off, 0x01, ConstraintNone, &collector);
    caps::finishOptionValues(collector);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_TRUE(values[0]);
    EXPECT_FALSE(values[1]);
}

TEST(OptionValues, ShortListsReadAsZeroBeyondTheirEnd) {
    const std::vector<std::int32_t> two{3, 4};
    EXPECT_EQ(caps::elementOr(two, 4), 0);
    // The first two elements are current and default, so a vector of two has no items left.
    EXPECT_TRUE(caps::listItems(two).empty());
    EXPECT_TRUE(caps::collectOption<std::int32_t>(nullptr, 0x8801).size() == 5u) << "no scanner: zeros";
}

} // namespace
