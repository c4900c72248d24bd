// The folders a test program would otherwise share with the user and with other tests, made private
// for one test: a new temporary folder holds a home folder, the XDG data, config, cache and runtime
// folders, a temporary folder and the registry file, and HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR and VORLA_REGISTRY point into it while the object lives
// (as cmake/test-env.sh sets them for a whole test process under ctest); as there, no window goes to a
// display the test may find: Qt's platform is the offscreen one and DISPLAY and WAYLAND_DISPLAY are
// unset (a test that wants a display names one itself). When it goes, each variable
// gets its previous value back (or is unset again) and the folder is removed. A test of anything that
// finds its files through those variables holds one, made before the code under test reads them, so
// that it runs alike under ctest, alone, shuffled, or with the user's own home, whose files it never
// sees or touches.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class PrivateUserFolders {
public:
    PrivateUserFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vluser.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        // Every folder is made before any variable changes: a failure leaves the environment as it was.
        try {
            for (const char* name : {"home", "data", "config", "cache", "runtime", "tmp"})
                std::filesystem::create_directory(root_ / name);
            std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all);
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
            throw;
        }
        set("HOME", home().c_str());
        set("XDG_DATA_HOME", dataHome().c_str());
        set("XDG_CONFIG_HOME", configHome().c_str());
        set("XDG_CACHE_HOME", cacheHome().c_str());
        set("XDG_RUNTIME_DIR", runtimeDir().c_str());
        set("TMPDIR", tmp().c_str());
        set("VORLA_REGISTRY", registryFile().c_str());
        set("QT_QPA_PLATFORM", "offscreen");
        set("DISPLAY", nullptr);
        set("WAYLAND_DISPLAY", nullptr);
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
    std::string cacheHome() const { return (root_ / "cache").string(); }
    std::string runtimeDir() const { return (root_ / "runtime").string(); }
    // The temporary folder with its final separator, as TMPDIR holds it.
    std::string tmp() const { return (root_ / "tmp").string() + "/"; }
    // Not made: the registry starts empty.
    std::string registryFile() const { return (root_ / "registry.ini").string(); }

    // Sets (or, given no value, unsets) another variable for the test's time: it gets its previous
    // value back with the others.
    void set(const char* name, const char* value) {
        const char* previous = std::getenv(name);
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Base of the fixtures whose tests read or write files in the user's folders, the temporary folder or
// the registry: every test starts with private, empty ones.
class PrivateFoldersTest : public testing::Test {
protected:
    PrivateUserFolders folders;
};

// The same for parameterised tests.
template <typename Param>
class PrivateFoldersTestWithParam : public testing::TestWithParam<Param> {
protected:
    PrivateUserFolders folders;
};
