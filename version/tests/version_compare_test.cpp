/*
 * Checks VLVersion_CompareVersion with a table of version pairs and with null arguments. The
 * return value reports whether the arguments were valid; the order, -1, 0 or 1, arrives through
 * the output pointer.
 */
#include <VLVersion.h>

#include <gtest/gtest.h>

namespace {

struct Comparison {
    const char* version1;
    const char* version2;
    int expected;
};

void PrintTo(const Comparison& c, std::ostream* os) {
    *os << '"' << c.version1 << "\" vs \"" << c.version2 << '"';
}

class VersionComparison : public ::testing::TestWithParam<Comparison> {};

TEST_P(VersionComparison, OrdersDottedPartsNumerically) {
    const Comparison& c = GetParam();
    // 99 is no possible order, so an unwritten result fails.
    int result = 99;
    ASSERT_EQ(VLVersion_CompareVersion(c.version1, c.version2, &result), 0);
    EXPECT_EQ(result, c.expected) << c.version1 << " vs " << c.version2;
}

// Parts compare as numbers, so 1.2 comes before 1.10. Empty or non-numeric parts count as 0, and
// text after digits is ignored. When the shared parts are equal, the version with more parts is
// greater: "1.2." beats "1.2" through its empty third part.
INSTANTIATE_TEST_SUITE_P(Table, VersionComparison,
                         ::testing::Values(Comparison{"1.2", "1.10", -1}, Comparison{"1.10", "1.2", 1},
                                           Comparison{"2", "1.9.9", 1}, Comparison{"1.0", "1.0.0", -1},
                                           Comparison{"1.0.0", "1.0", 1}, Comparison{"a.b", "0.0", 0},
                                           Comparison{"", "0", 0}, Comparison{"1.2.", "1.2", 1},
                                           Comparison{"1..2", "1.0.2", 0},
                                           Comparison{"1.2.3.4", "1.2.3.4", 0},
                                           Comparison{" 3.-1", "3.0", -1}, Comparison{"1.2rc", "1.2", 0},
                                           Comparison{"+7", "7", 0}, Comparison{"99999999999.0", "1.0", 1}));

TEST(VersionComparisonArguments, NullResultOrTextIsAnInvalidArgument) {
    int result = 0;
    EXPECT_EQ(VLVersion_CompareVersion("1", "2", nullptr), 3);
    EXPECT_EQ(VLVersion_CompareVersion(nullptr, "2", &result), 3);
    EXPECT_EQ(VLVersion_CompareVersion("1", nullptr, &result), 3);
}

} // namespace
