/*
 * Checks which texts are accepted as part of a file name, by running a table of texts through one
 * yes-or-no function.
 */
#include "FileNameValidator.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NameCase {
    const char* text;
    bool acceptable;
};

// The quotes keep the empty text visible in a failure message.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class FileNameText : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameText, IsAcceptedUnlessItHoldsAReservedCharacter) {
    EXPECT_EQ(isAcceptableFileNameText(QString::fromUtf8(GetParam().text)), GetParam().acceptable);
}

// Spaces, dots, hyphens and non-ASCII letters pass. The empty text is refused although it holds no
// reserved character, and "../x" fails through its slash. Reserved characters are tried at the
// start, middle or end of a text.
INSTANTIATE_TEST_SUITE_P(Texts, FileNameText,
                         testing::Values(NameCase{"VLScan", true}, NameCase{"扫描 2026-03.v2", true},
                                         NameCase{"", false}, NameCase{"a\\b", false}, NameCase{"a/b", false},
                                         NameCase{"a:b", false}, NameCase{"a*", false}, NameCase{"?a", false},
                                         NameCase{"a\"b", false}, NameCase{"<a", false},
                                         NameCase{"a>", false}, NameCase{"a|b", false},
                                         NameCase{"../x", false}));

} // namespace
