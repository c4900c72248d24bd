/*
 * Checks the reading of the command line in three steps: arguments into LauncherOptions, options
 * into the mode they allow, and options into the words that name what is lacking. Every step is a
 * table of cases compared as plain values, with no process or window. The mode table fills
 * LauncherOptions directly, while the last table parses its arguments first, so a change in the
 * parser can show up there as well.
 */
#include "LauncherOptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using vlupgrade::commandLineProblem;
using vlupgrade::LauncherMode;
using vlupgrade::LauncherOptions;
using vlupgrade::missingOptions;
using vlupgrade::modeOf;
using vlupgrade::parseLauncherArguments;

struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    // Filled by position in the tables. Five of the values are free text, so a change in the order
    // of the fields could shift them without an error from the compiler.
    LauncherOptions expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineParsing : public ::testing::TestWithParam<ParseCase> {};

// An argument counts when it begins with a known option, one dash and the equals sign included, in
// the exact case. The value is everything after that first equals sign, so "-desc=a=b c" gives
// "a=b c". When an option is repeated the last one wins, even if it is empty.
TEST_P(CommandLineParsing, GivesTheOptionsOfTheArgumentsThatCount) {
    LauncherOptions options = parseLauncherArguments(GetParam().arguments);
    const LauncherOptions& expected = GetParam().expected;
    // Compared field by field, so a failure names the option that went wrong.
    EXPECT_EQ(options.type, expected.type);
    EXPECT_EQ(options.appName, expected.appName);
    EXPECT_EQ(options.oemName, expected.oemName);
    EXPECT_EQ(options.desc, expected.desc);
    EXPECT_EQ(options.pkgpath, expected.pkgpath);
    // The one value that is not kept as given: "english" in small letters stays, while "English",
    // "french" and no language at all become "chinese".
    EXPECT_EQ(options.language, expected.language);
}

//  type, appName, oemName, desc, pkgpath, language
const ParseCase kParseCases[] = {
    {"NothingGivenLeavesEmptyValuesAndChinese", {}, {"", "", "", "", "", "chinese"}},
    {"TheScanningApplicationsUpgradeLine",
     {"-appName=Scanner", "-oemName=Vorla", "-pkgpath=/home/u/Cfg/3.2.1.exe", "-type=upgrade",
      "-language=english"},
     {"upgrade", "Scanner", "Vorla", "", "/home/u/Cfg/3.2.1.exe", "english"}},
    {"ALaterRepetitionWins",
     {"-pkgpath=/a/first.exe", "-type=upgrade", "-pkgpath=/b/second.exe"},
     {"upgrade", "", "", "", "/b/second.exe", "chinese"}},
    {"ArgumentsThatBeginWithNoOptionAreIgnored",
     {"-typeX", "--type=upgrade", "type=upgrade", "-Type=upgrade", "-desc"},
     {"", "", "", "", "", "chinese"}},
    {"ValuesKeepEqualsSignsSpacesAndUtf8",
     {"-desc=a=b c", "-pkgpath=/tmp/新 版/pkg.exe", "-appName="},
     {"", "", "", "a=b c", "/tmp/新 版/pkg.exe", "chinese"}},
    {"AnEmptyValueReplacesAnEarlierOne", {"-oemName=Vorla", "-oemName="}, {"", "", "", "", "", "chinese"}},
    {"EnglishWithACapitalGivesChinese", {"-language=English"}, {"", "", "", "", "", "chinese"}},
    {"AnyOtherLanguageGivesChinese", {"-language=french"}, {"", "", "", "", "", "chinese"}},
    {"TheLastLanguageWins", {"-language=english", "-language=chinese"}, {"", "", "", "", "", "chinese"}},
    {"TheTypeValueIsKeptAsGiven", {"-type=UPGRADE "}, {"UPGRADE ", "", "", "", "", "chinese"}},
};

INSTANTIATE_TEST_SUITE_P(LauncherOptions, CommandLineParsing, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    // Written directly and not parsed, so a case can hold an empty value without saying how it
    // came about.
    LauncherOptions options;
    LauncherMode expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ModeChoice : public ::testing::TestWithParam<ModeCase> {};

// The record modes need the application and the brand, and the upgrade needs the package too. A
// description is optional: the install record is accepted with an empty one. A type in another
// case, such as "Upgrade", is an unknown type and gives Nothing.
TEST_P(ModeChoice, NeedsTheExactTypeAndEveryValueOfItsMode) {
    EXPECT_EQ(modeOf(GetParam().options), GetParam().expected);
}

//  type, appName, oemName, desc, pkgpath, language
const ModeCase kModeCases[] = {
    {"InstallRecord",
     {"postinstallinfo", "Scanner", "Vorla", "", "", "chinese"},
     LauncherMode::PostInstallInfo},
    {"RemovalRecord",
     {"postuninstallinfo", "Scanner", "Vorla", "d", "", "chinese"},
     LauncherMode::PostUninstallInfo},
    {"InstallRecordWithoutBrand",
     {"postinstallinfo", "Scanner", "", "d", "", "chinese"},
     LauncherMode::Nothing},
    {"RemovalRecordWithoutApplication",
     {"postuninstallinfo", "", "Vorla", "", "", "chinese"},
     LauncherMode::Nothing},
    {"Upgrade", {"upgrade", "Scanner", "Vorla", "", "/p.exe", "english"}, LauncherMode::Upgrade},
    {"UpgradeWithoutPackage", {"upgrade", "Scanner", "Vorla", "", "", "chinese"}, LauncherMode::Nothing},
    {"UpgradeWithoutBrand", {"upgrade", "Scanner", "", "", "/p.exe", "chinese"}, LauncherMode::Nothing},
    {"TypeInAnotherCase", {"Upgrade", "Scanner", "Vorla", "", "/p.exe", "chinese"}, LauncherMode::Nothing},
    {"UnknownType", {"install", "Scanner", "Vorla", "", "/p.exe", "chinese"}, LauncherMode::Nothing},
    {"NoType", {"", "Scanner", "Vorla", "", "/p.exe", "chinese"}, LauncherMode::Nothing},
};

INSTANTIATE_TEST_SUITE_P(LauncherOptions, ModeChoice, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    std::vector<std::string> arguments;
    // Option names with dash and equals sign, as they would be typed. Empty both for a usable
    // command line and for an unknown type, so problem is what tells those two apart.
    std::vector<std::string> missing;
    const char* problem;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableCommandLine : public ::testing::TestWithParam<MissingCase> {};

TEST_P(UnusableCommandLine, NamesWhatIsMissing) {
    // The arguments go through the parser, so an option left out and one given with an empty value
    // arrive here alike.
    const LauncherOptions options = parseLauncherArguments(GetParam().arguments);
    EXPECT_EQ(missingOptions(options), GetParam().missing);
    EXPECT_EQ(commandLineProblem(options), GetParam().problem);
}

// The order is fixed as application, brand, package, and more than one name turns "option" into
// "options". Without a type just "-type=" is named, since the other needs depend on it.
// "-oemName=" with nothing behind it counts as missing, and a package is not asked for in the
// record modes.
const MissingCase kMissingCases[] = {
    {"NothingGiven", {}, {"-type="}, "missing option -type="},
    {"APackageAloneNamesNoMode",
     {"-pkgpath=/tmp/p.exe", "-language=english"},
     {"-type="},
     "missing option -type="},
    {"UpgradeWithoutPackage",
     {"-type=upgrade", "-appName=Scanner", "-oemName=Vorla"},
     {"-pkgpath="},
     "missing option -pkgpath="},
    {"UpgradeWithAnEmptyBrand",
     {"-type=upgrade", "-appName=Scanner", "-oemName=", "-pkgpath=/tmp/p.exe"},
     {"-oemName="},
     "missing option -oemName="},
    {"UpgradeAlone",
     {"-type=upgrade"},
     {"-appName=", "-oemName=", "-pkgpath="},
     "missing options -appName=, -oemName=, -pkgpath="},
    {"InstallRecordWithoutApplication",
     {"-type=postinstallinfo", "-oemName=Vorla", "-pkgpath=/tmp/p.exe"},
     {"-appName="},
     "missing option -appName="},
    {"RemovalRecordNeedsNoPackage",
     {"-type=postuninstallinfo", "-appName=Scanner", "-oemName=Vorla"},
     {},
     ""},
    {"CompleteUpgrade",
     {"-type=upgrade", "-appName=Scanner", "-oemName=Vorla", "-pkgpath=/tmp/p.exe"},
     {},
     ""},
    {"UnknownType",
     {"-type=Upgrade", "-appName=Scanner", "-oemName=Vorla"},
     {},
     "unknown type \"-type=Upgrade\""},
};

// The case names end up in the test names, so they must differ within the table and hold letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(LauncherOptions, UnusableCommandLine, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
