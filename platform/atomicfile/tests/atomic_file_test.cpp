// Atomic replacement: the target holds the old bytes or the new ones, and no temporary file stays
// behind, whichever way a replacement ends.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "atomic_file.h"
#include "small_file_system.h"

namespace {

// No UTF-8 character of the name is cut (every lead byte has all its continuation bytes).
bool isWholeUtf8(const std::string& name) {
    // Each pass starts at a lead byte, because i moves on by the whole length of the character
    // just checked.
    for (size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // A continuation byte (0x80 to 0xBF) in lead position gets length 0, so a name that begins
        // in the middle of a character is rejected. A lead of 0xE6, for example, asks for three
        // bytes.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // The length is checked against the end before the loop below reads the continuation
        // bytes; this also catches a character cut off at the end of the name.
        if (length == 0 || i + length > name.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Gives each test an empty folder of its own and a fixed umask. The tests judge results through
// the real file system: entries() for the names present, read() for the bytes and modeOf() for the
// permissions.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // modifiable string. TMPDIR may or may not end in a slash; a doubled one does no harm in a
        // path.
        std::string pattern =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp/") + "/afXXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // The umask belongs to the whole process, so the old one is kept for TearDown. With 022 a
        // file created as 0666 comes out as 0644, the mode the permission test expects for a new
        // file.
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        removeTree(folder_);
    }

    // Removes a folder depth first, since rmdir takes only an empty one. Errors are ignored: a
    // folder that can't be opened gives a null dir, and the loop then ends at once.
    static void removeTree(const std::string& folder) {
        DIR* dir = ::opendir(folder.c_str());
        while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string inside = folder + "/" + name;
            struct stat st {};
            // lstat looks at the link itself, so a symbolic link to a folder is unlinked rather
            // than entered, and links that lead round in a circle can't trap the recursion.
            if (::lstat(inside.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(inside);
            else
                ::unlink(inside.c_str());
        }
        if (dir) ::closedir(dir);
        ::rmdir(folder.c_str());
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Lists the names directly in the test folder, hidden ones included, so a leftover temporary
    // file makes a comparison with the expected set fail. What lies in a subfolder is not listed.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        DIR* dir = ::opendir(folder_.c_str());
        while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        if (dir) ::closedir(dir);
        return names;
    }

    // Answers an empty string for a missing file as well as for an empty one. Where the difference
    // matters, the tests look at entries() too.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Writes in place, through a symbolic link if the name is one. The mode is set by chmod
    // because the umask would trim it at creation and an existing file would keep its old one.
    static void put(const std::string& file, const std::string& bytes, mode_t mode = 0644) {
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the mode changes.
        std::ofstream(file, std::ios::binary) << bytes;
        ::chmod(file.c_str(), mode);
    }
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type. A missing file answers 0.
    static mode_t modeOf(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    std::string folder_;
    mode_t oldMask_ = 0;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndKeepsOrSetsItsPermissions) {
    // An optionMode of -1 asks for no particular permissions, so the result comes from the old
    // file or, when there is none, from the umask. In the last case 0640 is asked for over an old
    // 0600, and 0640 must win.
    struct Case {
        const char* name;
        bool existing;
        mode_t oldMode;
        int optionMode;
        mode_t expectedMode;
    };
    const Case cases[] = {
        {"a new file gets the umask's permissions", false, 0, -1, 0644},
        {"a replaced file keeps its permissions", true, 0600, -1, 0600},
        {"a replaced executable keeps its permissions", true, 0755, -1, 0755},
        {"asked permissions win over the old ones", true, 0600, 0640, 0640},
    };
    for (const Case& c : cases) {
        const std::string target = path("file.txt");
        ::unlink(target.c_str());
        if (c.existing) put(target, "old bytes", c.oldMode);
        vl::AtomicFile::Options options;
        options.mode = c.optionMode;
        vl::AtomicFile file(target, options);
        ASSERT_TRUE(file.ok()) << c.name;
        EXPECT_TRUE(file.write("new "));
        EXPECT_TRUE(file.write(std::string("bytes")));
        // Nothing shows at the target before the commit.
        EXPECT_EQ(read(target), c.existing ? "old bytes" : "") << c.name;
        ASSERT_TRUE(file.commit()) << c.name;
        EXPECT_EQ(read(target), "new bytes") << c.name;
        EXPECT_EQ(modeOf(target), c.expectedMode) << c.name;
        // Checked while the AtomicFile still exists, so the commit itself must have left no
        // temporary name behind; the destructor has not run yet.
        EXPECT_EQ(entries(), std::set<std::string>{"file.txt"}) << c.name;
        EXPECT_FALSE(file.commit()) << "a second commit: " << c.name;
    }
}

TEST_F(AtomicFileTest, EveryFailureLeavesTheOldFileAndNoTemporary) {
    const std::string target = path("keep.ini");
    put(target, "old");
    {
        // Goes out of scope without a commit, which must drop the half-written file and leave the
        // target alone. The checks after the block depend on the destructor having run.
        vl::AtomicFile abandoned(target);
        ASSERT_TRUE(abandoned.ok());
        abandoned.write("half");
        // The two entries are the target and the temporary file beside it. This shows that there
        // really was a file for the destructor to remove.
        EXPECT_EQ(entries().size(), 2u);
    }
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(entries(), std::set<std::string>{"keep.ini"});

    // A folder in the way of the rename: the commit fails and says why.
    const std::string blocked = path("blocked");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    put(blocked + "/inside", "x");
    {
        // A plain file can't be renamed over a folder, so this fails at the last step, after
        // opening and writing have succeeded.
        vl::AtomicFile file(blocked, {false, 0644});
        ASSERT_TRUE(file.ok());
        file.write("new");
        // Successful calls don't reset errno, so it is cleared first; otherwise a value left from
        // earlier could pass for the reason of this failure.
        errno = 0;
        EXPECT_FALSE(file.commit());
        EXPECT_NE(errno, 0);
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"blocked", "keep.ini"}));
    ::unlink((blocked + "/inside").c_str());
    ::rmdir(blocked.c_str());

    // No folder, or no file name: nothing is created, errno tells.
    for (const std::string& bad : {path("missing/file.txt"), path("folder/"), std::string()}) {
        errno = 0;
        vl::AtomicFile file(bad);
        EXPECT_FALSE(file.ok()) << bad;
        EXPECT_NE(errno, 0) << bad;
        // An object that failed to open must go on refusing: write and commit answer false, and
        // the one-call form fails for the same name.
        EXPECT_FALSE(file.write("x")) << bad;
        EXPECT_FALSE(file.commit()) << bad;
        EXPECT_FALSE(vl::replaceFileAtomically(bad, "x")) << bad;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"keep.ini"});
}

TEST_F(AtomicFileTest, WritersThatOpenByNameOrNameTheirOwnFile) {
    const std::string target = path("scan.pdf");
    put(target, "old");
    // A library that writes its own temporary file and renames it over the name it was given.
    {
        vl::AtomicFile file(target);
        ASSERT_TRUE(file.ok());
        // Once the library has renamed its own file over tempPath(), that name leads to a
        // different file from the one AtomicFile opened. The commit must therefore publish what
        // the name holds now, not what an earlier descriptor refers to.
        put(file.tempPath() + ".lib", "by the library");
        ASSERT_EQ(::rename((file.tempPath() + ".lib").c_str(), file.tempPath().c_str()), 0);
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(read(target), "by the library");
    // A writer that adds an extension of its own to the name it was given.
    {
        vl::AtomicFile file(target);
        ASSERT_TRUE(file.ok());
        const std::string own = file.tempPath() + ".pdf";
        put(own, "own name");
        // Here two files exist beside the target, the temporary one and the writer's own.
        // commitFrom publishes the second, and the entries() check below requires that the first
        // is gone as well.
        ASSERT_TRUE(file.commitFrom(own));
    }
    EXPECT_EQ(read(target), "own name");
    EXPECT_EQ(entries(), std::set<std::string>{"scan.pdf"});
    // The own file is removed when its commit fails too.
    {
        vl::AtomicFile file(target);
        // The source was never created, so there is nothing to rename. The old target must
        // survive, and the unused temporary file must still be cleaned up.
        EXPECT_FALSE(file.commitFrom(file.tempPath() + ".never-written"));
    }
    EXPECT_EQ(entries(), std::set<std::string>{"scan.pdf"});
}

TEST_F(AtomicFileTest, TemporaryNamesAreHiddenUniqueAndCanKeepTheExtension) {
    const std::string target = path("page.tif");
    vl::AtomicFile first(target);
    vl::AtomicFile second(target);
    vl::AtomicFile typed(target, {true, -1});
    ASSERT_TRUE(first.ok() && second.ok() && typed.ok());
    EXPECT_NE(first.tempPath(), second.tempPath());
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(first.tempPath().rfind(path(".page.tif."), 0), 0u) << first.tempPath();
    // With the extension kept, the unique part goes before it: page.tif becomes
    // .page.(unique).tif, so a writer that picks its format by extension still sees .tif.
    EXPECT_EQ(typed.tempPath().rfind(path(".page."), 0), 0u) << typed.tempPath();
    EXPECT_EQ(typed.tempPath().substr(typed.tempPath().size() - 4), ".tif") << typed.tempPath();
    // The leading dot of .hidden does not start an extension, so the whole name stays in front.
    // After the folder come the slash and the added dot, which puts ".hidden." at the folder's
    // length plus 2.
    EXPECT_EQ(vl::AtomicFile(path(".hidden"), {true, -1}).tempPath().find(".hidden."), folder_.size() + 2);
}

// Names up to the file system's limit (255 bytes) get a temporary name within it, also with a
// writer's own extension added, and replace an existing file; the temporary name is cut at a whole
// UTF-8 character. A longer name fails with ENAMETOOLONG and leaves nothing behind.
TEST_F(AtomicFileTest, NamesNearTheNameLimitGetShortenedTemporaryNames) {
    struct Case {
        const char* what;
        std::string name;
        bool keepExtension;
    };
    const std::string chinese = "\xe6\x89\xab\xe6\x8f\x8f"; // two three-byte characters
    const Case cases[] = {
        {"250 bytes", std::string(246, 'a') + ".png", false},
        {"250 bytes, extension kept", std::string(246, 'b') + ".png", true},
        {"255 bytes", std::string(251, 'c') + ".pdf", true},
        {"multi-byte characters",
         [&] {
             // Adds six bytes at a time while the four of ".jpg" still fit. The last addition goes
             // from 240 to 246, so the finished name has 250 bytes, and shortening it at an
             // arbitrary byte could split a character.
             std::string name;
             while (name.size() + chinese.size() + 4 <= 255)
                 name += chinese;
             return name + ".jpg";
         }(),
         true},
        {"a long extension", "x." + std::string(250, 'e'), true},
    };
    for (const Case& c : cases) {
        const std::string target = path(c.name);
        put(target, "the user's old file");
        {
            vl::AtomicFile file(target, {c.keepExtension, -1});
            ASSERT_TRUE(file.ok()) << c.what << ": " << std::strerror(errno);
            const std::string tempName = file.tempPath().substr(folder_.size() + 1);
            // The 4 is the length of the ".pdf" added to the temporary name below; without that
            // reserve, creating the writer's own file could fail with ENAMETOOLONG.
            EXPECT_LE(tempName.size() + 4, 255u) << c.what << ": room for a writer's own extension";
            EXPECT_TRUE(isWholeUtf8(tempName)) << c.what;
            // Only a dot with three letters after it is compared. The name "x." with 250 letters
            // has an extension of 251 bytes counting the dot, so no particular ending is demanded
            // of its temporary name.
            if (c.keepExtension && c.name.size() - c.name.rfind('.') == 4) {
                EXPECT_EQ(tempName.substr(tempName.size() - 4), c.name.substr(c.name.size() - 4)) << c.what;
            }
            const std::string own = file.tempPath() + ".pdf";
            put(own, "new content");
            ASSERT_TRUE(file.commitFrom(own)) << c.what << ": " << std::strerror(errno);
        }
        EXPECT_EQ(read(target), "new content") << c.what;
        EXPECT_EQ(entries(), std::set<std::string>{c.name}) << c.what;
        ::unlink(target.c_str());
    }

    // 252 letters and ".png" make 256 bytes, one over the limit. The shortened temporary name
    // still fits, so opening and writing succeed and the failure comes only when the file is to
    // take its final name.
    const std::string tooLong = path(std::string(252, 'z') + ".png");
    vl::AtomicFile file(tooLong);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("page"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(errno, ENAMETOOLONG);
    vl::AtomicFile fresh(tooLong);
    ASSERT_TRUE(fresh.ok());
    EXPECT_FALSE(fresh.commitNew());
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Both objects are still alive here, so the failed commits themselves must have removed the
    // temporary files.
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFileTest, KeptExtensionsOfPlainDottedAndRelativeNames) {
    struct Case {
        std::string target;
        std::string prefix;
        std::string suffix;
    };
    // The dot in this folder's name checks that an extension is looked for only after the last
    // slash: scans.d/scan has none.
    ASSERT_EQ(::mkdir(path("scans.d").c_str(), 0755), 0);
    const Case cases[] = {
        {path("scan.pdf"), path(".scan."), ".pdf"},
        {path("scans.d/scan"), path("scans.d/.scan."), ""},
        {path("scan.tar.gz"), path(".scan.tar."), ".gz"},
        {"scan.ofd", ".scan.", ".ofd"},
    };
    // The relative case needs the test folder as working directory. That setting belongs to the
    // whole process, so it is put back after the loop for the tests that follow.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder_.c_str()), 0);
    for (const Case& c : cases) {
        vl::AtomicFile file(c.target, {true, -1});
        ASSERT_TRUE(file.ok()) << c.target;
        const std::string& temp = file.tempPath();
        EXPECT_EQ(temp.rfind(c.prefix, 0), 0u) << temp;
        // Makes sure something lies between prefix and suffix before the lengths are subtracted
        // below; they are unsigned, so a shorter name would wrap round to a huge count.
        ASSERT_GT(temp.size(), c.prefix.size() + c.suffix.size()) << temp;
        EXPECT_EQ(temp.substr(temp.size() - c.suffix.size()), c.suffix) << temp;
        // Something unique stands between the name and the suffix.
        const std::string unique =
            temp.substr(c.prefix.size(), temp.size() - c.prefix.size() - c.suffix.size());
        EXPECT_EQ(unique.find('/'), std::string::npos) << temp;
        // A dot in the unique part would change where a name without an extension appears to have
        // one.
        EXPECT_EQ(unique.find('.'), std::string::npos) << temp;
    }
    ASSERT_EQ(::chdir(previous), 0);
    ::rmdir(path("scans.d").c_str());
}

TEST_F(AtomicFileTest, AClaimedNameNeverReplacesWhatIsThereAndTheFileCanTakeTheNextName) {
    // What the user or another program already has under the names: a file, a folder, a dangling
    // link.
    put(path("VLScan001.jpg"), "the user's page");
    ASSERT_EQ(::mkdir(path("VLScan002.jpg").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nowhere", path("VLScan003.jpg").c_str()), 0);
    vl::AtomicFile file(path("VLScan001.jpg"), {true, -1});
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("new page"));
    errno = 0;
    // A taken name is the one failure that keeps the written file, so the same object can go on to
    // try other names without writing the page again.
    EXPECT_FALSE(file.commitNew());
    EXPECT_EQ(errno, EEXIST);
    // The dangling link matters here: a check that follows links would find no file and call the
    // name free. The claim has to ask about the name itself.
    for (const char* taken : {"VLScan002.jpg", "VLScan003.jpg"}) {
        errno = 0;
        EXPECT_FALSE(file.claim(path(taken))) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    ASSERT_TRUE(file.claim(path("VLScan004.jpg")));
    EXPECT_FALSE(file.claim(path("VLScan005.jpg"))); // claimed once only
    EXPECT_EQ(read(path("VLScan001.jpg")), "the user's page");
    EXPECT_EQ(read(path("VLScan004.jpg")), "new page");
    char link[64] = {};
    // The length of "nowhere", so the link still has its old value.
    EXPECT_EQ(::readlink(path("VLScan003.jpg").c_str(), link, sizeof link - 1), 7);
    EXPECT_EQ(entries(),
              (std::set<std::string>{"VLScan001.jpg", "VLScan002.jpg", "VLScan003.jpg", "VLScan004.jpg"}));
    ::rmdir(path("VLScan002.jpg").c_str());

    // Any other failure discards the file and says why.
    vl::AtomicFile lost(path("page.jpg"));
    ASSERT_TRUE(lost.write("x"));
    errno = 0;
    // The folder is missing, which trying another name would not cure as EEXIST would. The object
    // is still alive when entries() is read, so the claim itself must have discarded the temporary
    // file.
    EXPECT_FALSE(lost.claim(path("missing/page.jpg")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(entries(), (std::set<std::string>{"VLScan001.jpg", "VLScan003.jpg", "VLScan004.jpg"}));
}

TEST_F(AtomicFileTest, WritersRacingForTheSameNamesEachGetOneOfTheirOwn) {
    // Two programs scanning into one folder: each takes the first name that is free when it finishes.
    constexpr int kWriters = 8;
    // Takes the first name beforehand, so each writer meets at least one EEXIST and has to move
    // on.
    put(path("p000"), "planted");
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            vl::AtomicFile file(path("p000"));
            if (!file.write("writer " + std::to_string(w))) return;
            for (int index = 0; index < 100; ++index) {
                char name[8];
                std::snprintf(name, sizeof name, "p%03d", index);
                // Stops at success or at a failure other than a taken name. errno is separate for
                // each thread, so one writer can't see another's reason.
                if (file.claim(path(name)) || errno != EEXIST) return;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    std::set<std::string> contents;
    for (const std::string& name : entries())
        contents.insert(read(path(name)));
    EXPECT_EQ(entries().size(), kWriters + 1u);
    // Nine names with nine different contents, eight written and one planted. A claim that
    // overwrote another writer's file would lose a content, and a leftover temporary file would
    // raise the count of names.
    EXPECT_EQ(contents.size(), kWriters + 1u);
    EXPECT_EQ(contents.count("planted"), 1u);
    EXPECT_EQ(read(path("p000")), "planted");
}

TEST_F(AtomicFileTest, AFullDiskFailsTheWriteWithItsReasonAndLeavesWhatWasThere) {
    // The piece runs in a child process, where a failed EXPECT would not reach this test's result.
    // It therefore answers a number of its own for each failed step, 10 to 14, and 0 when all
    // held.
    const int result = vl::testing::runOnSmallFileSystem(folder_, 256 * 1024, [this] {
        put(path("scan001.jpg"), "the user's page");
        if (!vl::testing::fillFileSystem(folder_, "filler", 8 * 1024)) return 10;
        // The first pass replaces an existing page, the second claims a new name. With about 8 KiB
        // left, the 64 KiB of content can't fit in either.
        for (bool claimed : {false, true}) {
            vl::AtomicFile file(path(claimed ? "scan002.jpg" : "scan001.jpg"));
            if (!file.ok()) return 11;
            const bool written = file.write(std::string(64 * 1024, 'x'));
            errno = 0;
            const bool committed = written && (claimed ? file.commitNew() : file.commit());
            // The shortage may show at the write or only at the commit. errno is cleared between
            // the two, so ENOSPC is looked for only when the write was accepted and the commit
            // then failed.
            if (committed || (written && errno != ENOSPC)) return 12;
        }
        if (read(path("scan001.jpg")) != "the user's page") return 13;
        // Both objects have been destroyed by now, so only the planted page and the filler may
        // remain; scan002.jpg must not exist even in part.
        if (entries() != std::set<std::string>{"filler", "scan001.jpg"}) return 14;
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// What a symbolic link leads to (empty when it is none).
std::string linkValue(const std::string& link) {
    // readlink adds no terminating null, so the string is built from the length it returns. For a
    // missing name or one that is no link it returns -1, which becomes an empty string.
    char value[PATH_MAX] = {};
    const ssize_t length = ::readlink(link.c_str(), value, sizeof value - 1);
    return length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

TEST_F(AtomicFileTest, ASymbolicLinkStaysALinkAndTheFileItLeadsToIsReplaced) {
    // The user's page lies in real/, reached through links of every kind from the top folder.
    ASSERT_EQ(::mkdir(path("real").c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* link;  // the link the writer is given, in the top folder
        std::string value; // what it leads to
        const char* chain; // a second link the first one leads to, or null
    };
    // A relative value counts from the folder the link lies in, not from the working directory.
    // The last case goes in two steps, outer.jpg to inner.jpg to real/target.jpg, so following one
    // link is not enough.
    const Case cases[] = {
        {"absolute link", "abs.jpg", path("real/target.jpg"), nullptr},
        {"relative link", "rel.jpg", "real/target.jpg", nullptr},
        {"link to a link", "outer.jpg", "inner.jpg", "inner.jpg"},
    };
    for (const Case& c : cases) {
        put(path("real/target.jpg"), "the user's page", 0640);
        if (c.chain) {
            ASSERT_EQ(::symlink("real/target.jpg", path(c.chain).c_str()), 0);
        }
        ASSERT_EQ(::symlink(c.value.c_str(), path(c.link).c_str()), 0);
        {
            vl::AtomicFile file(path(c.link));
            ASSERT_TRUE(file.ok()) << c.name;
            EXPECT_EQ(file.target(), c.value.front() == '/' ? c.value : path("real/target.jpg")) << c.name;
            // The temporary file lies beside the file replaced, on its file system.
            EXPECT_EQ(file.tempPath().rfind(path("real/.target.jpg."), 0), 0u) << file.tempPath();
            ASSERT_TRUE(file.write("rotated page"));
            ASSERT_TRUE(file.commit()) << c.name << ": " << std::strerror(errno);
        }
        EXPECT_EQ(read(path("real/target.jpg")), "rotated page") << c.name;
        // No mode was asked for, so the 0640 must come from the file the link leads to; the link's
        // own mode would be wrong here.
        EXPECT_EQ(modeOf(path("real/target.jpg")), 0640u) << c.name;
        EXPECT_EQ(linkValue(path(c.link)), c.value) << c.name << ": the link stays the same link";
        std::set<std::string> expected{c.link};
        if (c.chain) expected.insert(c.chain);
        expected.insert("real");
        EXPECT_EQ(entries(), expected) << c.name;
        ::unlink(path(c.link).c_str());
        if (c.chain) ::unlink(path(c.chain).c_str());
    }

    // The settings writer goes the same way.
    ASSERT_EQ(::symlink("real/config.ini", path("config.ini").c_str()), 0);
    put(path("real/config.ini"), "[a]\nb=1\n");
    ASSERT_TRUE(vl::replaceFileAtomically(path("config.ini"), "[a]\nb=2\n"));
    EXPECT_EQ(read(path("real/config.ini")), "[a]\nb=2\n");
    EXPECT_EQ(linkValue(path("config.ini")), "real/config.ini");

    // A link that leads nowhere yet: a replacement makes the file it names; a claim of the link's
    // own name finds it taken.
    ASSERT_EQ(::symlink("real/new.jpg", path("new.jpg").c_str()), 0);
    ASSERT_TRUE(vl::replaceFileAtomically(path("new.jpg"), "first page"));
    EXPECT_EQ(read(path("real/new.jpg")), "first page");
    EXPECT_EQ(linkValue(path("new.jpg")), "real/new.jpg");
    ASSERT_EQ(::symlink("real/later.jpg", path("later.jpg").c_str()), 0);
    {
        vl::AtomicFile file(path("later.jpg"));
        ASSERT_TRUE(file.write("x"));
        errno = 0;
        // Unlike the replacement above, commitNew must not follow the link: the name later.jpg is
        // taken even though the file it leads to is missing. The access check below confirms that
        // real/later.jpg was not made.
        EXPECT_FALSE(file.commitNew());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(linkValue(path("later.jpg")), "real/later.jpg");
    EXPECT_EQ(::access(path("real/later.jpg").c_str(), F_OK), -1);

    // Links that lead round in a circle: nothing is written anywhere.
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    // Neither link ever reaches a file, so the object must fail as it opens, with ELOOP, before
    // there is a folder to put a temporary file in.
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    errno = 0;
    vl::AtomicFile looped(path("loop-a"));
    EXPECT_FALSE(looped.ok());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(entries(),
              (std::set<std::string>{"config.ini", "later.jpg", "loop-a", "loop-b", "new.jpg", "real"}));
}

TEST_F(AtomicFileTest, AFileWithOtherNamesIsNeverSplitFromThem) {
    // The user's page has a second name (a hard link), and a symbolic link leads to it too.
    put(path("page.jpg"), "the user's page");
    ASSERT_EQ(::link(path("page.jpg").c_str(), path("second-name.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("page.jpg", path("shortcut.jpg").c_str()), 0);
    // The inode number identifies the file behind the name. Renaming a new file over page.jpg
    // would change it and leave second-name.jpg with the old bytes.
    struct stat before {};
    ASSERT_EQ(::stat(path("page.jpg").c_str(), &before), 0);
    // The refusal comes back as an errno value, 0 meaning that replacing is allowed. A caller can
    // ask before doing any work, and a name that does not exist yet is no obstacle.
    EXPECT_EQ(vl::AtomicFile::replaceRefusal(path("page.jpg")), EMLINK);
    EXPECT_EQ(vl::AtomicFile::replaceRefusal(path("shortcut.jpg")), EMLINK);
    EXPECT_EQ(vl::AtomicFile::replaceRefusal(path("absent.jpg")), 0);
    for (const char* name : {"page.jpg", "second-name.jpg", "shortcut.jpg"}) {
        vl::AtomicFile file(path(name));
        ASSERT_TRUE(file.ok()) << name;
        // Opening and writing still succeed for a file with several names; the refusal comes at
        // the commit.
        ASSERT_TRUE(file.write("rotated page"));
        errno = 0;
        EXPECT_FALSE(file.commit()) << name;
        EXPECT_EQ(errno, EMLINK) << name;
        errno = 0;
        EXPECT_FALSE(vl::replaceFileAtomically(path(name), "rotated page")) << name;
        EXPECT_EQ(errno, EMLINK) << name;
    }
    struct stat after {};
    ASSERT_EQ(::stat(path("page.jpg").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Both names still count, so they lead to the same untouched file.
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(read(path("page.jpg")), "the user's page");
    EXPECT_EQ(read(path("second-name.jpg")), "the user's page");
    EXPECT_EQ(linkValue(path("shortcut.jpg")), "page.jpg");
    EXPECT_EQ(entries(), (std::set<std::string>{"page.jpg", "second-name.jpg", "shortcut.jpg"}));

    // Once the second name is gone the file is the user's alone and is replaced as any other.
    ASSERT_EQ(::unlink(path("second-name.jpg").c_str()), 0);
    ASSERT_TRUE(vl::replaceFileAtomically(path("shortcut.jpg"), "rotated page"));
    EXPECT_EQ(read(path("page.jpg")), "rotated page");
    EXPECT_EQ(linkValue(path("shortcut.jpg")), "page.jpg");
}

TEST_F(AtomicFileTest, ReplaceFileAtomicallyWritesTheWholeContent) {
    // 3 MiB (3 << 20 = 3145728 bytes). The bytes i * 7 run through all 256 values before
    // repeating, and they include nulls, at i = 0 and 256 for example, so content handled as a C
    // string would be cut short.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(vl::replaceFileAtomically(path("big.bin"), big));
    EXPECT_EQ(read(path("big.bin")), big);
    // Empty content must leave an empty file, not remove it. read() can't tell the two apart, so
    // the entries() check below settles it.
    ASSERT_TRUE(vl::replaceFileAtomically(path("big.bin"), ""));
    EXPECT_EQ(read(path("big.bin")), "");
    EXPECT_EQ(entries(), std::set<std::string>{"big.bin"});
}

} // namespace
