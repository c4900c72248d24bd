// The launcher started with a command line that runs no mode says so on standard error and ends
// with a failure; asked for the upgrade, which shows windows, it also names the missing options in a
// box, in the language asked for.
#include "CommandLineReport.h"
#include "UpgradeAppMain.h"

#include "FakeUserPrompts.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ReportCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* told;  // standard error's first line
    const char* title; // of the box; null: no box
    const char* text;
};

// GoogleTest then shows a failing case by its name instead of by its bytes.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineReport : public PrivateFoldersTestWithParam<ReportCase> {};

TEST_P(CommandLineReport, TellsWhatIsMissingAndFails) {
    const ReportCase& c = GetParam();
    std::vector<std::string> arguments{"VLUpgradeApp"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The pointers lead into the strings of arguments, so that vector must not change until
    // UpgradeAppMain has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The closing null follows the C rule for argv; it is not counted in argc, which is taken from
    // arguments.
    argv.push_back(nullptr);
    int argc = int(arguments.size());
    // Made before the launcher starts, because the checks at the end read the boxes recorded in
    // it.
    FakeUserPrompts prompts;

    testing::internal::CaptureStderr();
    const int exitCode = vlupgrade::UpgradeAppMain(argc, argv.data());
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, vlupgrade::kUnusableCommandLineExit);
    // If there were no line break, find would give npos and the whole text would be compared.
    EXPECT_EQ(told.substr(0, told.find('\n')), c.told);
    // The usage line is expected for every case, whether an option is missing or the type is
    // unknown.
    EXPECT_NE(told.find("usage: VLUpgradeApp -type=upgrade -appName=<application> -oemName=<brand> "
                        "-pkgpath=<installation package> [-language=english]\n"),
              std::string::npos)
        << told;
    // A case without a title must have shown nothing at all; the box checks do not apply to it.
    if (!c.title) {
        EXPECT_TRUE(prompts.shown.empty());
        return;
    }
    // An assertion that ends the test here, since the lines below read the first element of shown.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.shown[0].title.toStdString(), c.title);
    EXPECT_EQ(prompts.shown[0].text.toStdString(), c.text);
}

// The Chinese case passes no -language= and so also covers the default language. Several missing
// options are joined with a comma and a blank, in the same order on standard error and in the box:
// "-appName=, -oemName=".
const ReportCase kReportCases[] = {
    {"APackageAloneNamesNoMode",
     {"-pkgpath=/tmp/p.exe", "-language=english"},
     "VLUpgradeApp: missing option -type=",
     nullptr,
     nullptr},
    {"UpgradeWithoutPackageInEnglish",
     {"-type=upgrade", "-appName=Scanner", "-oemName=Vorla", "-language=english"},
     "VLUpgradeApp: missing option -pkgpath=",
     "error",
     "The installation did not start: the command line lacks -pkgpath=."},
    {"UpgradeWithoutNamesInChinese",
     {"-type=upgrade", "-pkgpath=/tmp/p.exe"},
     "VLUpgradeApp: missing options -appName=, -oemName=",
     "错误",
     "安装未开始：命令行缺少 -appName=, -oemName=。"},
    {"InstallRecordWithoutBrand",
     {"-type=postinstallinfo", "-appName=Scanner"},
     "VLUpgradeApp: missing option -oemName=",
     nullptr,
     nullptr},
    {"UnknownType", {"-type=install"}, "VLUpgradeApp: unknown type \"-type=install\"", nullptr, nullptr},
};

// The case name becomes part of the test name, so it must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Launcher, CommandLineReport, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
