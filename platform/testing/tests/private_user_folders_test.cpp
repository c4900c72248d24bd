// The private folders of one test: every variable points into a new folder while they live, and
// afterwards each is back as it was (unset ones unset again) and the folder is gone.
#include "private_user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The variables the folders set or unset, then two a test sets or unsets through them.
const char* const kVariables[] = {
    "HOME",          "XDG_DATA_HOME",  "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
    "TMPDIR",        "VORLA_REGISTRY", "QT_QPA_PLATFORM", "DISPLAY",        "WAYLAND_DISPLAY",
    "VL_TEST_UNSET", "VL_TEST_SET"};

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(PrivateUserFolders, PointEveryVariableIntoOneNewFolderAndPutThemBackAfter) {
    // Every other variable unset, the rest set to a value of the user's, so both ways back are seen.
    std::optional<std::string> before[std::size(kVariables)];
    for (size_t i = 0; i < std::size(kVariables); ++i) {
        if (i % 2) {
            unsetenv(kVariables[i]);
        } else {
            setenv(kVariables[i], ("/user/" + std::to_string(i)).c_str(), 1);
        }
        before[i] = variable(kVariables[i]);
    }
    fs::path root;
    {
        PrivateUserFolders folders;
        folders.set("VL_TEST_SET", "inside");
        folders.set("VL_TEST_SET", "inside again");
        folders.set("VL_TEST_UNSET", nullptr);
        EXPECT_EQ(variable("VL_TEST_SET"), "inside again");
        EXPECT_EQ(variable("VL_TEST_UNSET"), std::nullopt);
        EXPECT_EQ(variable("HOME"), folders.home());
        EXPECT_EQ(variable("XDG_DATA_HOME"), folders.dataHome());
        EXPECT_EQ(variable("XDG_CONFIG_HOME"), folders.configHome());
        EXPECT_EQ(variable("XDG_CACHE_HOME"), folders.cacheHome());
        EXPECT_EQ(variable("XDG_RUNTIME_DIR"), folders.runtimeDir());
        EXPECT_EQ(variable("TMPDIR"), folders.tmp());
        EXPECT_EQ(variable("VORLA_REGISTRY"), folders.registryFile());
        EXPECT_EQ(variable("QT_QPA_PLATFORM"), "offscreen");
        EXPECT_EQ(variable("DISPLAY"), std::nullopt);
        EXPECT_EQ(variable("WAYLAND_DISPLAY"), std::nullopt);
        EXPECT_EQ(folders.tmp().back(), '/');
        root = fs::path(folders.home()).parent_path();
        for (const std::string& folder : {folders.home(), folders.dataHome(), folders.configHome(),
                                          folders.cacheHome(), folders.runtimeDir(), folders.tmp()}) {
            EXPECT_TRUE(fs::is_directory(folder)) << folder;
            EXPECT_TRUE(fs::is_empty(folder)) << folder;
            const std::string withoutSeparator =
                folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
            EXPECT_EQ(fs::path(withoutSeparator).parent_path(), root) << folder;
        }
        EXPECT_FALSE(fs::exists(folders.registryFile()));
        struct stat info {};
        ASSERT_EQ(stat(folders.runtimeDir().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << "the runtime folder is the user's alone";
        fs::create_directories(folders.dataHome() + "/program/Cfg");
        std::ofstream(folders.dataHome() + "/program/Cfg/config.ini") << "[a]\nb=1\n";
    }
    EXPECT_FALSE(fs::exists(root));
    for (size_t i = 0; i < std::size(kVariables); ++i)
        EXPECT_EQ(variable(kVariables[i]), before[i]) << kVariables[i];
}

} // namespace
