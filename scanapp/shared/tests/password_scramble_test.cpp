/*
 * Checks the text layout in which passwords are stored, in both directions. A password is laid out
 * in rows of four characters, filled up with '+' to a whole row, and stored column by column. The
 * first table drives scrambling and unscrambling with the same pairs, so the two functions must
 * undo each other. The second feeds only the reader with text the writer need not have produced,
 * such as empty, short or overlong input. Two plain tests at the end fix the stored length.
 */
#include "PasswordScramble.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct StoredPair {
    const char* plain;
    const char* stored;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it a pair would print as raw bytes.
void PrintTo(const StoredPair& pair, std::ostream* os) {
    *os << '"' << pair.plain << "\" <-> \"" << pair.stored << '"';
}

class StoredForm : public testing::TestWithParam<StoredPair> {};

TEST_P(StoredForm, ScramblesToTheStoredText) {
    EXPECT_EQ(scramblePassword(QString::fromUtf8(GetParam().plain)), QString::fromUtf8(GetParam().stored));
}

TEST_P(StoredForm, UnscramblesBackToThePassword) {
    EXPECT_EQ(unscramblePassword(QString::fromUtf8(GetParam().stored)), QString::fromUtf8(GetParam().plain));
}

// Example: "abcdefg" becomes the rows abcd and efg+, and the columns ae, bf, cg, d+ are written in
// turn. The stored length is (length / 4 + 1) * 4 characters, hence the extra row for "abcdefgh".
// The last literal is split after \x84 because a hex escape would otherwise swallow the following
// b, c and d as digits.
INSTANTIATE_TEST_SUITE_P(Pairs, StoredForm,
                         testing::Values(StoredPair{"abcdefg", "aebfcgd+"},
                                         // a multiple of four gains a whole row of '+'
                                         StoredPair{"abcdefgh", "ae+bf+cg+dh+"},
                                         StoredPair{"kelpimora", "kiaem+lo+pr+"},
                                         StoredPair{"Pa55!", "P!a+5+5+"}, StoredPair{"a", "a+++"},
                                         // a character beyond 16 bits moves whole
                                         StoredPair{"a\xF0\x9F\x93\x84"
                                                    "bcd",
                                                    "ad\xF0\x9F\x93\x84+b+c+"}));

struct ReadCase {
    const char* stored;
    const char* plain;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << '"' << c.stored << '"';
}

class ReadingStoredText : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingStoredText, GivesThePassword) {
    EXPECT_EQ(unscramblePassword(QString::fromUtf8(GetParam().stored)), QString::fromUtf8(GetParam().plain));
}

// The number of rows is length / 4 rounded down. "aebfcgd+xy" has 10 characters, so two rows are
// read and xy is ignored; "abc" gives no row at all. The '+' characters are dropped after that,
// and an empty result turns into the default.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadingStoredText,
    testing::Values(ReadCase{"", "kelpimora"},     // nothing stored: the default
                    ReadCase{"++++", "kelpimora"}, // only padding: no password, so the default
                    ReadCase{"++++++++", "kelpimora"},
                    ReadCase{"aebfcgd+xy", "abcdefg"}, // the last (length mod 4) characters are not read
                    ReadCase{"abc", "kelpimora"},      // shorter than one row: nothing read
                    ReadCase{"+a++", "a"},             // one character survives the padding
                    ReadCase{"a+b+c+d+", "abcd"}));    // every '+' goes, wherever it stands

TEST(StoredForm, EightCharactersStoreAsTwelveWithPaddingAtFixedPlaces) {
    QString stored = scramblePassword(QStringLiteral("Passw0rd"));
    // Fatal, because at() below must not be called with a position past the end.
    ASSERT_EQ(stored.size(), 12);
    // Eight characters fill two rows and the padding forms a third, so the last character of each
    // three-character column is '+'.
    for (int position : {2, 5, 8, 11})
        EXPECT_EQ(stored.at(position), QLatin1Char('+')) << position;
}

TEST(StoredForm, TwentyCharactersStoreAsTwentyFour) {
    EXPECT_EQ(scramblePassword(QStringLiteral("abcdefghijklmnopqrst")).size(), 24);
}

} // namespace
