#include "file_move.h"
#include "text_codec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct CodecCase {
    std::string narrow;
    std::wstring wide;
};

std::ostream& operator<<(std::ostream& out, const CodecCase& c) {
    return out << '"' << c.narrow << '"';
}

class TextCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(TextCodecTest, ConvertsBothWays) {
    EXPECT_EQ(vlds::narrowToWide(GetParam().narrow), GetParam().wide);
    EXPECT_EQ(vlds::wideToNarrow(GetParam().wide), GetParam().narrow);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCodecTest,
                         ::testing::Values(CodecCase{"", L""}, CodecCase{"scan.bmp", L"scan.bmp"},
                                           CodecCase{"\xE6\x89\xAB\xE6\x8F\x8F", L"\u626B\u63CF"},
                                           CodecCase{"\xF0\x9F\x93\x84", L"\U0001F4C4"}));

TEST(TextCodec, StopsAtTheFirstZeroAndReplacesBrokenSequences) {
    EXPECT_EQ(vlds::narrowToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(vlds::narrowToWide("a\xC3"), L"a\uFFFD");
    EXPECT_EQ(vlds::narrowToWide("\xC0\xAF"), L"\uFFFD") << "overlong form";
    EXPECT_EQ(vlds::wideToNarrow(std::wstring(L"x\0y", 3)), "x");
}

class FileMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::path(std::getenv("TMPDIR")) / "moves";
        fs::create_directories(m_folder);
    }
    std::string file(const std::string& name, const std::string& content) {
        const fs::path path = m_folder / name;
        std::ofstream(path) << content;
        return path.string();
    }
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
    EXPECT_EQ(vlds::moveFileSilently(source, (m_folder / "." / "same.bmp").string()), 0);
    EXPECT_EQ(read(source), "kept");
}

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

TEST_F(FileMoveTest, NoReplaceRenameRefusesAnExistingTarget) {
    const std::string source = file("s.bmp", "source");
    const std::string target = file("t.bmp", "target");
    EXPECT_EQ(vlds::renameNoReplace(source, target), EEXIST);
    EXPECT_EQ(read(target), "target");
    EXPECT_EQ(vlds::renameNoReplace(source, (m_folder / "u.bmp").string()), 0);
}

} // namespace
