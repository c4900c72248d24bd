/*
 * Checks reading and writing of config.ini, together with the path and text conversions that go
 * with it. Each file test starts from raw bytes or from no file, calls a getter or setter, and
 * compares the value or the exact bytes afterwards. Writes keep to one rule: an entry the
 * line-based reader could not give back whole leaves the file untouched. Failed writes go to one
 * handler shared by the whole program, so a test that installs one must take it out again.
 */
#include "ConfigAccess.h"

#include "config_test_support.h"

#include <VLBase.h>
#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

class ConfigAccess : public PrivateFoldersTest {};

TEST_F(ConfigAccess, FileLivesInTheProgramsConfigFolderUnderTheDataHome) {
    EXPECT_EQ(configFilePath(), folders.dataHome() + "/scanapp_shared_tests/Cfg/config.ini");
}

struct StringReadCase {
    const char* label;
    const char* fileBytes; // null: no file at all
    const char* defaultValue;
    // Differs from the default only where the key is present, even if its value is empty.
    const char* expected;
};

void PrintTo(const StringReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadingAString : public ConfigAccess, public testing::WithParamInterface<StringReadCase> {};

TEST_P(ReadingAString, GivesTheStoredValueOrTheDefault) {
    if (GetParam().fileBytes) writeConfigBytes(GetParam().fileBytes);
    EXPECT_EQ(getCfgString("global", "language", QString::fromUtf8(GetParam().defaultValue)).toStdString(),
              GetParam().expected);
}

// A key stored with nothing after the equals sign gives an empty string, not the default; only a
// missing file, section or key brings the default. Lines may end in LF or CR LF, and the line
// ending is not part of the value.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingAString,
    testing::Values(
        StringReadCase{"no file", nullptr, "chinese", "chinese"},
        StringReadCase{"no section", "[save]\r\nautoSave=1\r\n", "chinese", "chinese"},
        StringReadCase{"no key", "[global]\r\nother=x\r\n", "chinese", "chinese"},
        StringReadCase{"stored", "[global]\r\nlanguage=english\r\n", "chinese", "english"},
        StringReadCase{"LF lines", "[global]\nlanguage=english\n", "chinese", "english"},
        StringReadCase{"stored empty", "[global]\r\nlanguage=\r\n", "chinese", ""},
        StringReadCase{"non-ASCII value", "[global]\r\nlanguage=默认配置方案\r\n", "x", "默认配置方案"},
        StringReadCase{"non-ASCII default", nullptr, "默认配置方案", "默认配置方案"},
        StringReadCase{"first match wins", "[global]\r\nlanguage=a\r\nlanguage=b\r\n", "x", "a"}));

TEST_F(ConfigAccess, ReadsAValueLongerThanFiveHundredBytesWhole) {
    const std::string longValue(1500, 'p'); // within the profile reader's line length
    writeConfigBytes("[save]\r\ncachePath=" + longValue + "\r\n");
    EXPECT_EQ(getCfgString("save", "cachePath", QString()).toStdString(), longValue);
}

// The sizes step over 512 from both sides, because a value that just fills a buffer, or lacks room
// only for the terminating zero, is where a cut by one byte would show.
TEST_F(ConfigAccess, ReadsAValueOfExactlyTheFirstBufferSizeWhole) {
    for (size_t size : {510u, 511u, 512u, 513u}) {
        const std::string value(size, 'v');
        writeConfigBytes("[save]\r\ncachePath=" + value + "\r\n");
        EXPECT_EQ(getCfgString("save", "cachePath", QString()).size(), static_cast<int>(size));
    }
}

struct IntReadCase {
    const char* label;
    const char* fileBytes;
    int defaultValue;
    int expectedInt;
    bool expectedBool; // read with the default != 0
};

void PrintTo(const IntReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadingANumber : public ConfigAccess, public testing::WithParamInterface<IntReadCase> {};

// The same stored text is read twice, as a number and as a truth value, so the two getters cannot
// drift apart: 2 and -7 are both true, and only 0 is false.
TEST_P(ReadingANumber, GivesTheIntegerAndItsTruth) {
    if (GetParam().fileBytes) writeConfigBytes(GetParam().fileBytes);
    EXPECT_EQ(getCfgInt("save", "autoSave", GetParam().defaultValue), GetParam().expectedInt);
    EXPECT_EQ(getCfgBool("save", "autoSave", GetParam().defaultValue != 0), GetParam().expectedBool);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingANumber,
    testing::Values(IntReadCase{"no file, default 0", nullptr, 0, 0, false},
                    IntReadCase{"no file, default 1", nullptr, 1, 1, true},
                    IntReadCase{"no key", "[save]\r\n", 80, 80, true},
                    IntReadCase{"stored 0", "[save]\r\nautoSave=0\r\n", 1, 0, false},
                    IntReadCase{"stored 1", "[save]\r\nautoSave=1\r\n", 0, 1, true},
                    IntReadCase{"stored 2 is true", "[save]\r\nautoSave=2\r\n", 0, 2, true},
                    IntReadCase{"stored negative", "[save]\r\nautoSave=-7\r\n", 0, -7, true}));

// The expected number is taken from the profile reader itself, with the same default of 1, so the
// test demands agreement with it and does not fix what "yes" reads as.
TEST_F(ConfigAccess, ReadsTextThatIsNoNumberAsTheProfileReaderDoes) {
    writeConfigBytes("[save]\r\nautoSave=yes\r\n");
    int fromProfile = -1;
    VLBase_GetProfileInt(configFilePath().c_str(), "save", "autoSave", 1, &fromProfile);
    EXPECT_EQ(getCfgInt("save", "autoSave", 1), fromProfile);
    EXPECT_EQ(getCfgBool("save", "autoSave", true), fromProfile != 0);
}

TEST_F(ConfigAccess, SettingAKeyCreatesTheMissingFolderAndFile) {
    setCfgBool("save", "autoSave", true);
    EXPECT_EQ(readConfigBytes(), "[save]\r\nautoSave=1\r\n");
}

struct WriteCase {
    const char* label;
    const char* before; // null: no folder yet
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*write)();
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.label;
}

class WritingAKey : public ConfigAccess, public testing::WithParamInterface<WriteCase> {};

// Whole files are compared, so a change to line endings, to the order of sections or to other
// entries fails the test as well.
TEST_P(WritingAKey, RewritesTheFileAsExpected) {
    if (GetParam().before) writeConfigBytes(GetParam().before);
    GetParam().write();
    EXPECT_EQ(readConfigBytes(), GetParam().after);
}

// A key that exists is replaced in place, while a new section goes after the existing ones without
// a blank line between. Written lines end in CR LF, and a bool is stored as 1 or 0.
INSTANTIATE_TEST_SUITE_P(
    Files, WritingAKey,
    testing::Values(WriteCase{"new string", nullptr,
                              [] { setCfgString("global", "language", QStringLiteral("english")); },
                              "[global]\r\nlanguage=english\r\n"},
                    WriteCase{
                        "non-ASCII text stored as its 8-bit bytes", nullptr,
                        [] { setCfgString("aquire", "currentKeyName", QStringLiteral("默认配置方案")); },
                        "[aquire]\r\ncurrentKeyName=默认配置方案\r\n"},
                    WriteCase{"replaced value", "[global]\r\nlanguage=chinese\r\n",
                              [] { setCfgString("global", "language", QStringLiteral("english")); },
                              "[global]\r\nlanguage=english\r\n"},
                    WriteCase{"section added at the end", "[global]\r\nlanguage=chinese\r\n",
                              [] { setCfgInt("saveParam", "jpegQuality", -5); },
                              "[global]\r\nlanguage=chinese\r\n[saveParam]\r\njpegQuality=-5\r\n"},
                    WriteCase{"false as 0", "[save]\r\nautoSave=1\r\n",
                              [] { setCfgBool("save", "autoSave", false); }, "[save]\r\nautoSave=0\r\n"}));

// Mixes non-ASCII characters with 600 more, so that both the conversion to bytes and the length
// are tried on the way out and back.
TEST_F(ConfigAccess, AValueWrittenIsReadBackWhole) {
    const QString text = QStringLiteral("D:/扫描/") + QString(600, QLatin1Char('x'));
    setCfgString("save", "cachePath", text);
    EXPECT_EQ(getCfgString("save", "cachePath", QString()), text);
}

struct PathCase {
    const char* path;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class StandardisingAPath : public testing::TestWithParam<PathCase> {};

TEST_P(StandardisingAPath, UsesSingleForwardSeparators) {
    EXPECT_EQ(standardiseFileName(QString::fromUtf8(GetParam().path)).toStdString(), GetParam().expected);
}

// Runs of separators collapse even when the kinds are mixed: "\/" becomes one "/". A trailing
// separator stays, and an empty path stays empty instead of becoming "/".
INSTANTIATE_TEST_SUITE_P(Paths, StandardisingAPath,
                         testing::Values(PathCase{"/home/u/Cache/", "/home/u/Cache/"},
                                         PathCase{"/home//u///x.jpg", "/home/u/x.jpg"},
                                         PathCase{"D:\\Scans\\\\Cache\\", "D:/Scans/Cache/"},
                                         PathCase{"/mixed\\/sep/", "/mixed/sep/"},
                                         PathCase{"/文档/扫描//页.jpg", "/文档/扫描/页.jpg"},
                                         PathCase{"", ""}));

// The doubled slash lies behind 700 characters, so the result is right only if the far end of the
// path is both kept and tidied.
TEST(StandardisingAPath, KeepsAPathLongerThanFiveHundredBytesWhole) {
    const QString path = QStringLiteral("/") + QString(700, QLatin1Char('d')) + QStringLiteral("//x.jpg");
    EXPECT_EQ(standardiseFileName(path),
              QStringLiteral("/") + QString(700, QLatin1Char('d')) + QStringLiteral("/x.jpg"));
}

// Holds where the local 8-bit encoding is UTF-8, which lets the bytes pass through both directions
// as they are. A null QString gives an empty string.
TEST(TextConversion, PassesUtf8BytesUnchanged) {
    EXPECT_EQ(toLocal8BitString(QStringLiteral("页面 ä")), "页面 ä");
    EXPECT_EQ(ansiToUtf8("页面 ä"), "页面 ä");
    EXPECT_EQ(toLocal8BitString(QString()), "");
}

} // namespace

namespace {

struct RefusedCase {
    const char* label;
    const char* section;
    const char* key;
    // A std::string, unlike the other fields, because one row builds its long value at run time.
    std::string value;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

class WritingAnUnreadableEntry : public ConfigAccess, public testing::WithParamInterface<RefusedCase> {};

// Starts from a file that already holds the key being set in most rows, so a partial write, or a
// removal of the old value, would show up as well as an added line.
TEST_P(WritingAnUnreadableEntry, LeavesTheFileAsItWas) {
    const std::string before = "[login]\r\npassword=kiaem+lo+pr+\r\n[save]\r\ncachePath=/c/Cache/\r\n";
    writeConfigBytes(before);
    setCfgString(GetParam().section, GetParam().key, QString::fromStdString(GetParam().value));
    EXPECT_EQ(readConfigBytes(), before);
}

// A line break inside a section, key or value would be read back as further lines, so "/x", a line
// feed and "[login]" would open a new section. In the last row "cachePath=" takes 10 characters
// and the value 2038, which makes 2048, one more than the 2047 a line may have.
INSTANTIATE_TEST_SUITE_P(
    Entries, WritingAnUnreadableEntry,
    testing::Values(RefusedCase{"value adding a section", "save", "cachePath", "/x\n[login]\npassword=++++"},
                    RefusedCase{"value with CR LF", "save", "cachePath", "/x\r\nautoSave=1"},
                    RefusedCase{"value with lone CR", "save", "cachePath", "/x\r"},
                    RefusedCase{"section with line feed", "a\nb", "k", "v"},
                    RefusedCase{"key with line feed", "save", "k\nx", "v"},
                    RefusedCase{"line longer than the reader takes", "save", "cachePath",
                                std::string(2047 - 9, 'x')}));

// The counterpart of the refused long line: 10 characters for the key and its equals sign plus
// 2037 for the value make exactly 2047.
TEST_F(ConfigAccess, WritesTheLongestLineTheReaderTakesWhole) {
    const QString value(2047 - 10, QLatin1Char('x')); // "cachePath=" and the value fill one line
    setCfgString("save", "cachePath", value);
    EXPECT_EQ(getCfgString("save", "cachePath", QString()), value);
}

TEST_F(ConfigAccess, AFailedWriteIsToldOnceAndAReadOnlyFileStaysAsItWas) {
    const std::string before = "[save]\r\nautoSave=1\r\n";
    writeConfigBytes(before);
    // Replaces the permissions as a whole, which leaves the file without write access for anyone.
    std::filesystem::permissions(configFilePath(), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
    std::vector<int> told;
    // The lambda holds a reference to the local vector, so it must not stay installed after this
    // test returns.
    setCfgWriteFailureHandler([&told](int code) { told.push_back(code); });
    setCfgBool("save", "autoSave", false);
    setCfgString("saveAs", "folder", QStringLiteral("/somewhere"));
    setCfgInt("saveAs", "suffix", 3);
    // Three writes failed, yet the handler was called for the first one only.
    EXPECT_EQ(told, std::vector<int>{VL_ACCESS_DENIED}) << "told once";
    EXPECT_EQ(readConfigBytes(), before);
    // The default is false, so true can only come from the stored 1.
    EXPECT_TRUE(getCfgBool("save", "autoSave", false));

    // A failure while nobody listens waits for the next handler; a new handler hears again.
    setCfgWriteFailureHandler(nullptr);
    setCfgInt("saveAs", "suffix", 4);
    told.clear();
    setCfgWriteFailureHandler([&told](int code) { told.push_back(code); });
    // The handler is called while it is being installed, for the write that failed with none in
    // place; no new write is needed.
    EXPECT_EQ(told, std::vector<int>{VL_ACCESS_DENIED});
    setCfgInt("saveAs", "suffix", 5);
    // That late call was this handler's one report, so the next failure adds nothing.
    EXPECT_EQ(told.size(), 1u);

    // Writable again: writes go through and nothing more is told.
    std::filesystem::permissions(configFilePath(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // Installing a handler makes it ready to hear again, so the unchanged count below shows that
    // no old failure was waiting and that the write succeeded.
    setCfgWriteFailureHandler([&told](int code) { told.push_back(code); });
    setCfgInt("saveAs", "suffix", 6);
    EXPECT_EQ(getCfgInt("saveAs", "suffix", 0), 6);
    EXPECT_EQ(told.size(), 1u);
    setCfgWriteFailureHandler(nullptr);
}

} // namespace
