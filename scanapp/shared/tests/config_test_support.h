// Helpers for tests that read and write the test's own config.ini (under its private XDG folders).
#pragma once

#include "ConfigAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A home folder and XDG data, config and cache folders of the test's own, in a new temporary folder:
// HOME and the XDG variables point into it while the object lives and get their previous values
// back (or are unset again) when it goes, with the folder. A test of anything that finds its files
// through those variables holds one, so that it runs the same under ctest, alone, or with the
// user's own home, whose files it never sees or touches.
class PrivateUserFolders {
public:
    PrivateUserFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vluser.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        set("HOME", root_ / "home");
        set("XDG_DATA_HOME", root_ / "data");
        set("XDG_CONFIG_HOME", root_ / "config");
        set("XDG_CACHE_HOME", root_ / "cache");
    }
    ~PrivateUserFolders() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateUserFolders(const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

    std::string home() const { return (root_ / "home").string(); }
    std::string dataHome() const { return (root_ / "data").string(); }
    std::string configHome() const { return (root_ / "config").string(); }

private:
    void set(const char* name, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const char* previous = std::getenv(name);
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        setenv(name, folder.c_str(), 1);
    }

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Base of the fixtures whose tests read or write the configuration file or the default folders:
// every test starts with private, empty user folders.
class PrivateFoldersTest : public testing::Test {
protected:
    PrivateUserFolders folders;
};

inline std::string readConfigBytes() {
    std::ifstream in(configFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces config.ini by the bytes (creating its folder); an empty optional text removes the folder.
inline void writeConfigBytes(const std::string& bytes) {
    const std::filesystem::path file = configFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline void removeConfigFolder() {
    std::filesystem::remove_all(std::filesystem::path(configFilePath()).parent_path());
}
