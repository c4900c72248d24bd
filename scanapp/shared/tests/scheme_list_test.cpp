/*
 * Checks the list of named scan schemes in the configuration: the comma-separated cfgNameList and
 * currentKeyName under [aquire], plus one section per scheme. Each test writes a configuration,
 * calls one operation and compares the stored list, the current name or the whole file. Renaming
 * and clearing must keep list, current name and sections in step. The last group covers schemes
 * that share a name with a settings section such as [login], which the list operations must leave
 * in place.
 */
#include "SchemeList.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <ostream>

namespace {

class SchemeListFile : public PrivateFoldersTest {};

struct ListedCase {
    const char* label;
    const char* fileBytes; // null: no file
    QStringList expected;
};

void PrintTo(const ListedCase& c, std::ostream* os) {
    *os << c.label;
}

class ListedSchemes : public SchemeListFile, public testing::WithParamInterface<ListedCase> {};

// One empty entry makes the whole list unusable: "a,,b" offers nothing, not a and b. A leading or
// trailing comma counts as an empty entry too.
TEST_P(ListedSchemes, AreOfferedOnlyWhenNoEntryIsEmpty) {
    // The null case leaves the configuration unwritten, which differs from the "empty" case, where
    // the key exists without a value.
    if (GetParam().fileBytes) writeConfigBytes(GetParam().fileBytes);
    EXPECT_EQ(listedSchemeNames(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListedSchemes,
                         testing::Values(ListedCase{"no file", nullptr, {}},
                                         ListedCase{"empty", "[aquire]\r\ncfgNameList=\r\n", {}},
                                         ListedCase{"two", "[aquire]\r\ncfgNameList=a,b\r\n", {"a", "b"}},
                                         ListedCase{"double comma", "[aquire]\r\ncfgNameList=a,,b\r\n", {}},
                                         ListedCase{"leading comma", "[aquire]\r\ncfgNameList=,a\r\n", {}},
                                         ListedCase{"trailing comma", "[aquire]\r\ncfgNameList=a,\r\n", {}}));

// Without a stored currentKeyName the answer is "aquire", the name of the section that holds the
// list itself.
TEST_F(SchemeListFile, CurrentSchemeDefaultsToTheSectionName) {
    EXPECT_EQ(currentSchemeName(), QStringLiteral("aquire"));
    setCurrentSchemeName(QStringLiteral("Default scheme"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("Default scheme"));
}

struct ListChange {
    const char* label;
    const char* before;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // runs after the test has written the starting list.
    void (*change)();
    const char* listAfter;
};

void PrintTo(const ListChange& c, std::ostream* os) {
    *os << c.label;
}

class ChangingTheList : public SchemeListFile, public testing::WithParamInterface<ListChange> {};

TEST_P(ChangingTheList, StoresTheExpectedList) {
    writeConfigBytes(std::string("[aquire]\r\ncfgNameList=") + GetParam().before + "\r\n");
    GetParam().change();
    // Compares the raw entries rather than listedSchemeNames(), which would return nothing for a
    // list with a gap and so hide what was stored. Joining cannot show where an entry ends:
    // "a,x,y" looks the same for two or three entries.
    EXPECT_EQ(storedSchemeEntries().join(QLatin1Char(',')).toStdString(), GetParam().listAfter);
}

// Appending skips a name already listed, compared with case, so "A" is added next to "a". Removing
// takes out the first match only: "a,b,a" becomes "b,a". Removing b from ",a,b" also loses the
// empty entry in front and leaves "a". Removing an unlisted name changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangingTheList,
    testing::Values(
        ListChange{"append to empty", "", [] { appendSchemeName(QStringLiteral("a")); }, "a"},
        ListChange{"append at the end", "a,b", [] { appendSchemeName(QStringLiteral("c")); }, "a,b,c"},
        ListChange{"append listed name", "a,b", [] { appendSchemeName(QStringLiteral("a")); }, "a,b"},
        ListChange{"append compares case", "a", [] { appendSchemeName(QStringLiteral("A")); }, "a,A"},
        // a name holding a comma reads back as two entries
        ListChange{"append with comma", "a", [] { appendSchemeName(QStringLiteral("x,y")); }, "a,x,y"},
        ListChange{"remove middle", "a,b,c", [] { removeSchemeName(QStringLiteral("b")); }, "a,c"},
        ListChange{"remove first of two equal", "a,b,a", [] { removeSchemeName(QStringLiteral("a")); },
                   "b,a"},
        ListChange{"remove unlisted", "a,b", [] { removeSchemeName(QStringLiteral("z")); }, "a,b"},
        ListChange{"remove last", "a", [] { removeSchemeName(QStringLiteral("a")); }, ""},
        ListChange{"remove drops leading empties", ",a,b", [] { removeSchemeName(QStringLiteral("b")); },
                   "a"},
        ListChange{"rename", "a,b", [] { renameScheme(QStringLiteral("b"), QStringLiteral("c")); }, "a,c"},
        ListChange{"clear", "a,b", [] { clearSchemes(); }, ""}));

// Three places change together: the list entry, currentKeyName and the section header. The section
// keeps its position and keys, so namePrefix=B is now found under the new name. The exact byte
// comparison also fixes that a name outside ASCII is stored as written.
TEST_F(SchemeListFile, RenameMovesTheSectionAndTheCurrentName) {
    writeConfigBytes("[aquire]\r\ncfgNameList=a,b\r\ncurrentKeyName=b\r\n[b]\r\nnamePrefix=B\r\n");
    renameScheme(QStringLiteral("b"), QStringLiteral("新"));
    EXPECT_EQ(readConfigBytes(),
              "[aquire]\r\ncfgNameList=a,新\r\ncurrentKeyName=新\r\n[新]\r\nnamePrefix=B\r\n");
}

// currentKeyName follows a rename only when it holds the old name. The renamed scheme has no
// section here, and the rename must cope with that.
TEST_F(SchemeListFile, RenameKeepsACurrentNameThatNamesAnotherScheme) {
    writeConfigBytes("[aquire]\r\ncfgNameList=a,b\r\ncurrentKeyName=a\r\n");
    renameScheme(QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_EQ(currentSchemeName(), QStringLiteral("a"));
}

// [Default scheme] survives because its name is not in the list. The cfgNameList key stays, with
// an empty value, instead of being removed.
TEST_F(SchemeListFile, ClearRemovesListedSectionsAndKeepsTheOthers) {
    writeConfigBytes(
        "[aquire]\r\ncfgNameList=a,b\r\n[a]\r\nformat=1\r\n[Default scheme]\r\nformat=2\r\n[b]\r\n"
        "format=3\r\n");
    clearSchemes();
    EXPECT_EQ(readConfigBytes(), "[aquire]\r\ncfgNameList=\r\n[Default scheme]\r\nformat=2\r\n");
}

} // namespace

namespace {

// Stands at the very start of the configuration, so the test can compare the beginning of the file
// and ignore what happens to the scheme list behind it.
const char* const kSettings = "[login]\r\npassword=kiaem+lo+pr+\r\n[saveParam]\r\njpegQuality=90\r\n";

struct OwnSectionCase {
    const char* label;
    const char* list;
    void (*change)();
};

void PrintTo(const OwnSectionCase& c, std::ostream* os) {
    *os << c.label;
}

class SchemeNamedLikeASetting : public SchemeListFile, public testing::WithParamInterface<OwnSectionCase> {};

// A scheme may be listed under the name of a settings section, and sections are found by name
// alone. Deleting or renaming such a scheme must therefore not touch the section.
TEST_P(SchemeNamedLikeASetting, NeverTakesTheSettingsSectionAway) {
    writeConfigBytes(std::string(kSettings) + "[aquire]\r\ncfgNameList=" + GetParam().list + "\r\n");
    GetParam().change();
    const std::string after = readConfigBytes();
    EXPECT_EQ(after.substr(0, std::string(kSettings).size()), kSettings);
}

// "rename onto" is the reverse direction: x takes the name login, and the existing [login] must be
// neither replaced nor altered.
INSTANTIATE_TEST_SUITE_P(
    Changes, SchemeNamedLikeASetting,
    testing::Values(OwnSectionCase{"clear", "login,saveParam", [] { clearSchemes(); }},
                    OwnSectionCase{"remove section", "login",
                                   [] { removeSchemeSection(QStringLiteral("login")); }},
                    OwnSectionCase{"rename away", "login",
                                   [] { renameScheme(QStringLiteral("login"), QStringLiteral("x")); }},
                    OwnSectionCase{"rename onto", "x",
                                   [] { renameScheme(QStringLiteral("x"), QStringLiteral("login")); }}));

// "Login" differs from the settings section "login" in case, so it counts as an ordinary scheme
// and its section goes. With both sections removed no bytes remain.
TEST_F(SchemeListFile, RemovesTheSectionOfAnOrdinaryScheme) {
    writeConfigBytes("[a]\r\nformat=1\r\n[Login]\r\nformat=2\r\n");
    removeSchemeSection(QStringLiteral("a"));
    removeSchemeSection(QStringLiteral("Login")); // sections are named case-sensitively
    EXPECT_EQ(readConfigBytes(), "");
}

} // namespace
