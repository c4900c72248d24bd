// The private runtime folder of a session without one: made readable by its user only, reused when it
// plainly is, replaced by a fresh one when it is not; a folder the session names is left alone.
#include "runtime_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// lstat looks at the path itself, so a link shows up as a link and not as its target. A path that
// is not there gives 0, which fails S_ISDIR.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(RuntimeFolder, APrivateFolderIsGivenWhenTheSessionHasNone) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp");
    // A lone "/" is kept. "/tmp//" becomes "/tmp", so the first case runs in
    // "/tmp/runtime-cases1".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    root += "/runtime-cases";
    const std::string fixedName = "vorla-runtime-" + std::to_string(::getuid());
    struct Case {
        const char* name;
        std::function<void(const std::string& fixed)> plant; // what is there before
        bool fixedUsed;                                      // else a fresh folder beside it
    };
    const Case cases[] = {
        {"nothing there", [](const std::string&) {}, true},
        {"the folder of an earlier start",
         [](const std::string& fixed) {
             ASSERT_EQ(::mkdir(fixed.c_str(), 0700), 0);
             std::ofstream(fixed + "/socket-of-before") << "kept";
         },
         true},
        {"a folder open to others",
         [](const std::string& fixed) { ASSERT_EQ(::mkdir(fixed.c_str(), 0755), 0); }, false},
        {"a link to a private folder",
         [](const std::string& fixed) {
             // The target is itself a folder of mode 0700, so only the link can be the reason to
             // turn the fixed name down.
             ASSERT_EQ(::mkdir((fixed + "-elsewhere").c_str(), 0700), 0);
             ASSERT_EQ(::symlink((fixed + "-elsewhere").c_str(), fixed.c_str()), 0);
         },
         false},
        {"a file", [](const std::string& fixed) { std::ofstream(fixed) << "not a folder"; }, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + std::to_string(++number);
        // mkdir fails on a path that exists, so each case starts in an empty folder of its own.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string fixed = folder + "/" + fixedName;
        c.plant(fixed);
        const mode_t before = modeOf(fixed);
        ::setenv("TMPDIR", (folder + "/").c_str(), 1);
        // Cases 1, 3 and 5 run without the variable, 2 and 4 with a path that does not exist; both
        // must count as having no folder.
        if (number % 2)
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", (folder + "/gone").c_str(), 1); // names no folder
        const std::string chosen = vl::ensureRuntimeFolder();
        const char* set = std::getenv("XDG_RUNTIME_DIR");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(chosen, set);
        if (c.fixedUsed) {
            EXPECT_EQ(chosen, fixed);
        } else {
            // rfind at position 0 is a prefix test: the fresh folder's name starts with the fixed
            // one and a dash.
            EXPECT_EQ(chosen.rfind(fixed + "-", 0), 0u) << chosen;
            // The link's target has the same prefix, so it is ruled out by name.
            EXPECT_NE(chosen, fixed + "-elsewhere");
            EXPECT_EQ(modeOf(fixed), before) << "what was there is left as it was";
        }
        EXPECT_TRUE(S_ISDIR(modeOf(chosen)));
        EXPECT_EQ(modeOf(chosen) & 07777, 0700u);
    }
    // A folder the session names is its own business.
    ::setenv("XDG_RUNTIME_DIR", (root + "1").c_str(), 1);
    // The folder of case 1 still exists and TMPDIR still points into case 5, so this answer can
    // only come from the variable.
    EXPECT_EQ(vl::ensureRuntimeFolder(), root + "1");
    if (tmp) ::setenv("TMPDIR", tmp, 1);
    if (saved.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

} // namespace
