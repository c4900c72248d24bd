/*
 * Checks how the interface language is chosen from a stored value and the command line, and which
 * resources belong to it. A table of cases runs through one parameterised test that calls
 * chooseLanguage, and the outcome is either "english" or "chinese", with Chinese as the answer to
 * everything not recognised. A separate test then feeds these two names to the catalogue and code
 * page functions. The cases share no state and can run in any order.
 */
#include "Language.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table. The arguments include the program's name at index 0, as a real command
// line does.
struct LanguageCase {
    const char* what;
    QString stored;
    QStringList arguments;
    const char* language;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.what;
}

class LanguageChoice : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, StoredValueOptionsAndTheLastOptionDecide) {
    // Converted to std::string so that the text is compared, not the pointer.
    EXPECT_EQ(chooseLanguage(GetParam().stored, GetParam().arguments).toStdString(), GetParam().language);
}

const QString kProgram = QStringLiteral("VorlaScan2");

// An option with an unknown value is not skipped: with english stored, "-language=french" gives
// chinese. A misspelt option is skipped, and the stored value stands.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    testing::Values(
        LanguageCase{"nothing stored and no option", QStringLiteral("chinese"), {kProgram}, "chinese"},
        LanguageCase{"stored english", QStringLiteral("english"), {kProgram}, "english"},
        LanguageCase{"an option replaces the stored value",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("-language=english")},
                     "english"},
        LanguageCase{"the last option wins",
                     QStringLiteral("english"),
                     {kProgram, QStringLiteral("-language=english"), QStringLiteral("-language=chinese")},
                     "chinese"},
        LanguageCase{"other arguments are ignored",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("-language=english"), QStringLiteral("file.jpg")},
                     "english"},
        LanguageCase{"the case of the value counts",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("-language=English")},
                     "chinese"},
        LanguageCase{"any other language is Chinese",
                     QStringLiteral("english"),
                     {kProgram, QStringLiteral("-language=french")},
                     "chinese"},
        LanguageCase{"an empty value is Chinese",
                     QStringLiteral("english"),
                     {kProgram, QStringLiteral("-language=")},
                     "chinese"},
        LanguageCase{"a second hyphen is no option",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("--language=english")},
                     "chinese"},
        LanguageCase{"no hyphen is no option",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("language=english")},
                     "chinese"},
        LanguageCase{"the option's name is case-sensitive",
                     QStringLiteral("chinese"),
                     {kProgram, QStringLiteral("-Language=english")},
                     "chinese"},
        LanguageCase{"the program itself is never an option",
                     QStringLiteral("chinese"),
                     {QStringLiteral("-language=english")},
                     "chinese"},
        LanguageCase{"a stored value other than english", QStringLiteral("klingon"), {kProgram}, "chinese"}));

// A plain test that does not use the fixture of the same name; the table's cases run under
// Table/LanguageChoice.
TEST(LanguageChoice, EachLanguageLoadsItsCataloguesAndCodePage) {
    EXPECT_EQ(qtCatalogueFor(QStringLiteral("chinese")), QStringLiteral(":translation/qt_zh_CN.qm"));
    EXPECT_EQ(applicationCatalogueFor(QStringLiteral("chinese")),
              QStringLiteral(":translation/Scanner_zh_CN.qm"));
    // Windows code page numbers: 936 is simplified Chinese, and 20127 below is US-ASCII.
    EXPECT_EQ(codePageFor(QStringLiteral("chinese")), 936);
    // Qt's own texts are in English already, so no Qt catalogue is named, while the application
    // still has one for English.
    EXPECT_TRUE(qtCatalogueFor(QStringLiteral("english")).isEmpty());
    EXPECT_EQ(applicationCatalogueFor(QStringLiteral("english")),
              QStringLiteral(":translation/Scanner_zh_EN.qm"));
    EXPECT_EQ(codePageFor(QStringLiteral("english")), 20127);
}

} // namespace
