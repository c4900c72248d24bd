/*
 * Checks text conversion between UTF-8 and wide strings, and the moving of files, by calling the
 * vlds functions and comparing results, file contents and permissions. The conversion tests run
 * from a table in both directions, with a separate test for input that cannot survive a round
 * trip. The move tests share a fixture that works in a folder of its own under the temporary
 * folder; a derived fixture adds a second folder on another file system, so that the same function
 * has to copy instead of rename. That fixture skips its tests where no such second file system is
 * found.
 */
#include "file_move.h"
#include "text_codec.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct CodecCase {
    std::string narrow;
    std::wstring wide;
};

// GoogleTest prints a parameter through this operator when a case fails. Only the narrow form is
// written, because a std::wstring cannot be streamed into a narrow stream.
std::ostream& operator<<(std::ostream& out, const CodecCase& c) {
    return out << '"' << c.narrow << '"';
}

class TextCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(TextCodecTest, ConvertsBothWays) {
    EXPECT_EQ(vlds::narrowToWide(GetParam().narrow), GetParam().wide);
    EXPECT_EQ(vlds::wideToNarrow(GetParam().wide), GetParam().narrow);
}

// Each pair must hold in both directions. The third case has three bytes per character: E6 89 AB
// gives U+626B. The last has four bytes, F0 9F 93 84, for U+1F4C4, which lies beyond 16 bits.
INSTANTIATE_TEST_SUITE_P(Texts, TextCodecTest,
                         ::testing::Values(CodecCase{"", L""}, CodecCase{"scan.bmp", L"scan.bmp"},
                                           CodecCase{"\xE6\x89\xAB\xE6\x8F\x8F", L"\u626B\u63CF"},
                                           CodecCase{"\xF0\x9F\x93\x84", L"\U0001F4C4"}));

TEST(TextCodec, StopsAtTheFirstZeroAndReplacesBrokenSequences) {
    // The explicit length 5 keeps the zero and "cd" in the string. Built from the literal alone,
    // it would already end after "ab" and the conversion would have nothing to cut.
    EXPECT_EQ(vlds::narrowToWide(std::string("ab\0cd", 5)), L"ab");
    // C3 announces a two-byte sequence, but the text ends there; the lone lead byte becomes one
    // replacement character.
    EXPECT_EQ(vlds::narrowToWide("a\xC3"), L"a\uFFFD");
    // Decoded naively, C0 AF would give 0x2F, a slash. The two bytes together yield a single
    // replacement character, not one each.
    EXPECT_EQ(vlds::narrowToWide("\xC0\xAF"), L"\uFFFD") << "overlong form";
    EXPECT_EQ(vlds::wideToNarrow(std::wstring(L"x\0y", 3)), "x");
}

class FileMoveTest : public PrivateFoldersTest {
protected:
    void SetUp() override {
        m_folder = fs::path(folders.tmp()) / "moves";
        fs::create_directories(m_folder);
    }
    std::string file(const std::string& name, const std::string& content) {
        const fs::path path = m_folder / name;
        // The unnamed stream is closed at the end of this statement, so the content is in the file
        // before the path is handed out. An existing file of that name is overwritten.
        std::ofstream(path) << content;
        return path.string();
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // also fails when the file is missing.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    fs::path m_folder;
};

TEST_F(FileMoveTest, MovesAndReplacesTheTargetMakingItsFolders) {
    const std::string source = file("a.bmp", "new");
    // Neither "deep" nor "er" exists yet, so the first move has to create both; the second finds
    // b.bmp in place and has to replace it.
    const std::string target = (m_folder / "deep" / "er" / "b.bmp").string();
    EXPECT_EQ(vlds::moveFileSilently(source, target), 0);
    EXPECT_EQ(read(target), "new");
    EXPECT_FALSE(fs::exists(source));
    const std::string again = file("c.bmp", "newer");
    EXPECT_EQ(vlds::moveFileSilently(again, target), 0);
    EXPECT_EQ(read(target), "newer");
}

TEST_F(FileMoveTest, SamePathOrSameFileIsNothingToDo) {
    const std::string source = file("same.bmp", "kept");
    EXPECT_EQ(vlds::moveFileSilently(source, source), 0);
    // The "." stays in the joined path, so the two strings differ while naming one file. Comparing
    // text alone would miss this, and a copy followed by removal of the source would lose the
    // content.
    EXPECT_EQ(vlds::moveFileSilently(source, (m_folder / "." / "same.bmp").string()), 0);
    EXPECT_EQ(read(source), "kept");
}

// Needs a file system that distinguishes letter case; elsewhere the second file() call would
// overwrite the first file before the move.
TEST_F(FileMoveTest, PathsDifferingInLetterCaseAreDifferentFiles) {
    const std::string source = file("Page.bmp", "upper");
    const std::string other = file("page.bmp", "lower");
    EXPECT_EQ(vlds::moveFileSilently(source, other), 0);
    EXPECT_EQ(read(other), "upper");
    EXPECT_FALSE(fs::exists(source));
}

TEST_F(FileMoveTest, MissingSourceIsAnError) {
    EXPECT_EQ(vlds::moveFileSilently((m_folder / "none").string(), (m_folder / "x").string()), ENOENT);
}

// Moves from a folder on another file system (/dev/shm) into TMPDIR, where a rename cannot go.
class FileMoveAcrossFileSystemsTest : public FileMoveTest {
protected:
    void SetUp() override {
        FileMoveTest::SetUp();
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/dev/shm/vlds-move-XXXXXX";
        if (!::mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
        // Stored before the next check, because TearDown also runs after a skip and then still
        // removes the folder.
        m_otherFolder = pattern;
        struct stat here {
        }, there{};
        // Equal device numbers mean that a plain rename would succeed, and the tests below would
        // pass without reaching the copying path.
        if (::stat(m_folder.c_str(), &here) != 0 || ::stat(pattern, &there) != 0 ||
            here.st_dev == there.st_dev)
            GTEST_SKIP() << "/dev/shm is on the file system of TMPDIR";
    }
    void TearDown() override {
        // The overload taking an error code does not throw on file system errors, so a failed
        // cleanup cannot turn into a test failure.
        std::error_code ignored;
        if (!m_otherFolder.empty()) fs::remove_all(m_otherFolder, ignored);
    }
    // Directory order is unspecified. The callers expect exactly one name, so the list needs no
    // sorting.
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path m_otherFolder;
};

TEST_F(FileMoveAcrossFileSystemsTest, CopiesOverTheTargetAndRemovesTheSource) {
    const std::string target = file("t.bmp", "earlier");
    const fs::path source = m_otherFolder / "s.bmp";
    std::ofstream(source) << "moved";
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a copy
    // that merely creates the target would be noticed.
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(vlds::moveFileSilently(source.string(), target), 0);
    EXPECT_EQ(read(target), "moved");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the source's permissions, as a rename keeps them";
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"t.bmp"}) << "no temporary left";
}

TEST_F(FileMoveAcrossFileSystemsTest, FailedCopyLeavesTheEarlierTarget) {
    const std::string target = file("t.bmp", "earlier");
    // A folder passes for an existing source but cannot be copied as a file.
    const fs::path source = m_otherFolder / "folder.bmp";
    fs::create_directory(source);
    // Only some error is required here, not a particular code; what matters is that target and
    // source both survive it.
    EXPECT_NE(vlds::moveFileSilently(source.string(), target), 0);
    EXPECT_EQ(read(target), "earlier");
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"t.bmp"}) << "no temporary left";
}

TEST_F(FileMoveTest, NoReplaceRenameRefusesAnExistingTarget) {
    const std::string source = file("s.bmp", "source");
    const std::string target = file("t.bmp", "target");
    EXPECT_EQ(vlds::renameNoReplace(source, target), EEXIST);
    EXPECT_EQ(read(target), "target");
    // The source must have survived the refused call, or this rename to a free name could not
    // return 0.
    EXPECT_EQ(vlds::renameNoReplace(source, (m_folder / "u.bmp").string()), 0);
}

} // namespace
