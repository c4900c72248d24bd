/*
 * Checks which scheme names count as default or refused, what choosing a scheme does to the
 * configuration, and which settings a batch starts with. selectScheme accepts a listed name or the
 * default name of the current language, makes it current and completes its section; a name it
 * turns down must leave the file byte for byte as it was. currentBatchParam only reads, and it is
 * more lenient: it follows a stored current name even if that is no longer listed.
 */
#include "SchemeSelection.h"

#include "SchemeList.h"
#include "config_test_support.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <ostream>
#include <string>

namespace {

class SchemeSelectionFile : public PrivateFoldersTest {};

// The two flags are independent: a default name is also refused as a new name, while a name such
// as "aquire" is refused without being a default.
struct NameCase {
    const char* name;
    bool isDefault;
    bool refused;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class SchemeNames : public testing::TestWithParam<NameCase> {};

TEST_P(SchemeNames, AreTheDefaultOrRefusedAsTheDialogNeeds) {
    const QString name = QString::fromUtf8(GetParam().name);
    EXPECT_EQ(isDefaultSchemeName(name), GetParam().isDefault);
    EXPECT_EQ(isRefusedSchemeName(name), GetParam().refused);
}

// The default names of the languages are recognised whichever language is active, but with exact
// case: "Default Scheme" is an ordinary name. Names of settings sections are refused because a
// scheme's section would collide with them, and a comma because it separates the entries of
// cfgNameList. The empty name is neither default nor refused.
INSTANTIATE_TEST_SUITE_P(Names, SchemeNames,
                         testing::Values(NameCase{"default scheme", true, true},
                                         NameCase{"Default scheme", true, true},
                                         NameCase{"默认配置方案", true, true},
                                         NameCase{"Default Scheme", false, false},
                                         NameCase{"aquire", false, true}, NameCase{"saveParam", false, true},
                                         NameCase{"Aquire", false, false}, NameCase{"a,b", false, true},
                                         NameCase{",", false, true}, NameCase{"scheme 1", false, false},
                                         NameCase{"", false, false}));

// The tables below depend on this: with no translation loaded, "default scheme" is this language's
// default and "Default scheme" belongs to another.
TEST(SchemeNames, DefaultNameIsTheSourceTextWithoutCatalogue) {
    EXPECT_EQ(defaultSchemeName(), QStringLiteral("default scheme"));
}

// The stored configuration before, the name chosen in the window's scheme box, and what follows.
struct SelectCase {
    const char* label;
    const char* before;
    const char* name;
    bool selected;
    const char* prefixAfter; // the chosen section's namePrefix after (selected cases)
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.label;
}

class SelectingAScheme : public SchemeSelectionFile, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectingAScheme, MakesOnlyOfferedNamesCurrentAndWritesTheirSectionInFull) {
    const SelectCase& c = GetParam();
    writeConfigBytes(c.before);
    // Read back from the file, so the later comparison is between two results of the same reader.
    const std::string before = readConfigBytes();
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(selectScheme(name), c.selected);
    if (!c.selected) {
        EXPECT_EQ(readConfigBytes(), before);
        // Ends here for refused names too because prefixAfter is null in those rows and must not
        // be used to build a string.
        return;
    }
    EXPECT_EQ(currentSchemeName(), name);
    const std::string section = "[" + std::string(c.name) + "]\r\n";
    const std::string after = readConfigBytes();
    const size_t at = after.find(section);
    // Fatal, since the offsets below would be meaningless if the section had not been found.
    ASSERT_NE(at, std::string::npos) << after;
    const size_t start = at + section.size();
    // The section ends where a line break is followed by '['. The + 2 keeps that line break in
    // body, so the last key still ends in \r\n as the namePrefix check needs. For the last section
    // in the file end is npos, and substr takes the rest.
    const size_t end = after.find("\r\n[", start);
    const std::string body = after.substr(start, end == std::string::npos ? end : end + 2 - start);
    for (const char* key : {"aquireIntoPath=", "namePrefix=", "subFolderByTime=", "subFolderByBlank=",
                            "subFolderByColor=", "startIndex=", "digit=", "evenOdd=", "format=", "multiFile=",
                            "multiAll=", "multiPages=", "multiCustom="})
        EXPECT_NE(body.find(key), std::string::npos) << key << " missing in " << body;
    EXPECT_NE(body.find(std::string("namePrefix=") + c.prefixAfter + "\r\n"), std::string::npos) << body;
    // Every other scheme stays as it was.
    const std::string other = "[other]\r\nnamePrefix=Other\r\n";
    // Compares presence before and after, so the check also holds in the rows that have no [other]
    // section.
    EXPECT_EQ(after.find(other) != std::string::npos, before.find(other) != std::string::npos) << after;
}

// Keys already in a section are kept and the missing ones are added: a keeps "Kept", while a
// scheme without a section gets "VLScan". The default scheme can be chosen without being listed.
// In "a,,b" the name a is stored but not offered, because a gap disables the whole list.
INSTANTIATE_TEST_SUITE_P(
    Choices, SelectingAScheme,
    testing::Values(
        SelectCase{
            "listed scheme with a partial section",
            "[aquire]\r\ncfgNameList=other,a\r\ncurrentKeyName=other\r\n[other]\r\nnamePrefix=Other\r\n"
            "[a]\r\nnamePrefix=Kept\r\n",
            "a", true, "Kept"},
        SelectCase{"listed scheme without a section", "[aquire]\r\ncfgNameList=a\r\n", "a", true, "VLScan"},
        SelectCase{"default scheme of this language",
                   "[aquire]\r\ncfgNameList=other\r\ncurrentKeyName=other\r\n[other]\r\nnamePrefix=Other\r\n",
                   "default scheme", true, "VLScan"},
        SelectCase{"unlisted name",
                   "[aquire]\r\ncfgNameList=a\r\ncurrentKeyName=a\r\n[z]\r\nnamePrefix=Z\r\n", "z", false,
                   nullptr},
        SelectCase{"list with an empty entry offers no named scheme",
                   "[aquire]\r\ncfgNameList=a,,b\r\ncurrentKeyName=b\r\n", "a", false, nullptr},
        SelectCase{"names compare with case", "[aquire]\r\ncfgNameList=a\r\n", "A", false, nullptr},
        SelectCase{"another language's default name is not offered",
                   "[aquire]\r\ncfgNameList=a\r\ncurrentKeyName=a\r\n", "Default scheme", false, nullptr}));

// A null config stands for first use, with nothing written beforehand; the other members are the
// values expected from currentBatchParam.
struct BatchCase {
    const char* label;
    const char* config;
    const char* prefix;
    int index;
    const char* suffix;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.label;
}

class CurrentBatch : public SchemeSelectionFile, public testing::WithParamInterface<BatchCase> {};

TEST_P(CurrentBatch, ReadsTheSchemeTheDialogOpensWithAndWritesNothing) {
    const BatchCase& c = GetParam();
    if (c.config) writeConfigBytes(c.config);
    const std::string before = readConfigBytes();
    const AquireIntoParam param = currentBatchParam();
    EXPECT_EQ(param.namePrefix.toStdString(), c.prefix);
    EXPECT_EQ(param.index, c.index);
    EXPECT_EQ(param.suffix.toStdString(), c.suffix);
    EXPECT_EQ(readConfigBytes(), before);
}

// Missing keys give VLScan, 1 and jpg; format=6 gives tif. A current name that is the default of
// another language is mapped to this language's default, so the prefix is "Here" although [Default
// scheme] exists too. The name gone is not in the list, yet its own section is read.
INSTANTIATE_TEST_SUITE_P(
    Configurations, CurrentBatch,
    testing::Values(
        BatchCase{"first use", nullptr, "VLScan", 1, "jpg"},
        BatchCase{"listed current scheme",
                  "[aquire]\r\ncfgNameList=a\r\ncurrentKeyName=a\r\n[a]\r\nnamePrefix=Doc\r\nstartIndex=7\r\n"
                  "format=6\r\n",
                  "Doc", 7, "tif"},
        BatchCase{"default chosen under another language reads this language's section",
                  "[aquire]\r\ncurrentKeyName=Default scheme\r\n[Default scheme]\r\nnamePrefix=There\r\n"
                  "[default scheme]\r\nnamePrefix=Here\r\n",
                  "Here", 1, "jpg"},
        BatchCase{"current name no longer listed still reads its section",
                  "[aquire]\r\ncfgNameList=a\r\ncurrentKeyName=gone\r\n[gone]\r\nnamePrefix=Gone\r\n", "Gone",
                  1, "jpg"}));

} // namespace
