/*
 * Checks how whole numbers are read from an ini-style debug.cfg and where that file is looked for.
 * The table-driven tests write a small file to the temporary folder and read one key back with a
 * default of 0. The folder test changes environment variables step by step, each step relying on
 * what the one before it unset, and depends on its fixture to restore them.
 */
#include "debug_config.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct ProfileCase {
    const char* name;
    const char* content;
    const char* key;
    int expected;
};

std::ostream& operator<<(std::ostream& out, const ProfileCase& c) {
    return out << c.name;
}

class ProfileIntTest : public PrivateFoldersTestWithParam<ProfileCase> {};
// The folder tests change HOME and XDG_DATA_HOME, which the private folders put back.
class DebugConfig : public PrivateFoldersTest {};

TEST_P(ProfileIntTest, ReadsTheKeyOfTheSection) {
    // TMPDIR has to be set and end with a slash, since the file name is appended directly.
    const std::string path = std::string(std::getenv("TMPDIR")) + "debug.cfg";
    // The unnamed stream is closed at the end of the statement, so the content is on disk before
    // it is read.
    std::ofstream(path, std::ios::binary) << GetParam().content;
    EXPECT_EQ(vlds::readProfileInt(path, "twain-app", GetParam().key, 0), GetParam().expected);
}

// A result of 0 stands for the default, given for a key that is absent, commented out, not a
// number or outside the range of int. Digits are taken up to the first other character: "12abc"
// gives 12.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileIntTest,
    ::testing::Values(
        ProfileCase{"Plain", "[twain-app]\nflow=1\n", "flow", 1},
        ProfileCase{"CrLfAndBlanks", "[twain-app]\r\n  notify-close = 2 \r\n", "notify-close", 2},
        ProfileCase{"CaseOfSectionAndKey", "[Twain-App]\nLOG-ALL-TRIPLE=1\n", "log-all-triple", 1},
        ProfileCase{"FirstMatchWins", "[twain-app]\nflow=3\nflow=4\n", "flow", 3},
        ProfileCase{"OtherSection", "[other]\nflow=1\n[twain-app]\n", "flow", 0},
        ProfileCase{"LeadingNumberOnly", "[twain-app]\ndouble-check=12abc\n", "double-check", 12},
        ProfileCase{"NotANumber", "[twain-app]\nflow=yes\n", "flow", 0},
        ProfileCase{"Negative", "[twain-app]\nflow=-2\n", "flow", -2},
        ProfileCase{"CommentedOut", "[twain-app]\n;flow=1\n", "flow", 0},
        ProfileCase{"TooLarge", "[twain-app]\nflow=99999999999\n", "flow", 0}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

TEST_F(DebugConfig, MissingFileReadsAsZero) {
    EXPECT_EQ(vlds::readProfileInt("/nonexistent/debug.cfg", "twain-app", "flow", 0), 0);
}

TEST_F(DebugConfig, LivesUnderTheApplicationDataFolder) {
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    // XDG_DATA_HOME is taken as it is; only without it does the path go through .local/share under
    // HOME.
    EXPECT_EQ(vlds::debugConfigPath(), "/data/home/VORLAScan/config/debug.cfg");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(vlds::debugConfigPath(), "/home/user/.local/share/VORLAScan/config/debug.cfg");
    ::unsetenv("HOME");
    // With neither variable set the folder depends on the installation, so only the file name can
    // be compared.
    const std::string besideModule = vlds::debugConfigPath();
    EXPECT_EQ(std::filesystem::path(besideModule).filename(), "debug.cfg");
}

} // namespace
