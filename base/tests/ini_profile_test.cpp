// The ini dialect of the profile exports, shown as file bytes before, operation, result and bytes after.
#include "VLBase.h"

#include <gtest/gtest.h>

#include "private_logger.h"
#include "small_file_system.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stands for "no file beforehand" in the case table, as opposed to "", which would be an existing
// empty file.
constexpr const char* kMissing = nullptr;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, and the file is closed when the statement ends, so the library sees
// complete bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file in the test's own temporary folder; a test may read what the library logged.
class IniProfileFile : public PrivateLoggerTest {
protected:
    // The base goes first because the folder is placed under its temporary folder. The separate
    // "ini" folder starts without other files, which lets tests count its entries to find
    // temporary files left behind.
    void SetUp() override {
        PrivateLoggerTest::SetUp();
        folder_ = fs::path(folders.tmp()) / "ini";
        fs::create_directories(folder_);
        path_ = (folder_ / "config.ini").string();
    }
    void prepare(const char* before) {
        if (before) writeBytes(path_, before);
    }
    // The marker tells an absent file from an empty one, whose content is "". Removing a section
    // from a missing file leaves the latter.
    std::string after() const { return fs::exists(path_) ? readBytes(path_) : "<missing>"; }

    fs::path folder_;
    std::string path_;
};

using Operation = std::function<int(const char*)>;

struct ChangeCase {
    const char* name;
    const char* before; // nullptr: no file
    Operation operation;
    int result;
    const char* after;
};

const std::string kLongKey(3000, 'k');

// A change parses the file and writes the whole of it back with CR LF, even if it came with LF
// only. From "[a]\nk=1\nk=2\nz=3\n", setting k to 9 alters the first k in place and keeps the
// second. Equal section names stay separate and only the first one is changed. Blanks belong to
// names and values, so "[info] " is not "[info]" and a new section is appended. Comments starting
// with ';' are lost, while a '#' line is an ordinary key.
const ChangeCase kChangeCases[] = {
    {"SetOnMissingFileWritesSectionAndKey", kMissing,
     [](const char* p) { return VLBase_SetProfileString(p, "save", "path", "/x y"); }, VL_OK,
     "[save]\r\npath=/x y\r\n"},
    {"SetReplacesFirstEntryInPlace", "[a]\nk=1\nk=2\nz=3\n",
     [](const char* p) { return VLBase_SetProfileString(p, "a", "k", "9"); }, VL_OK,
     "[a]\r\nk=9\r\nk=2\r\nz=3\r\n"},
    {"SetAppendsKeyToFirstOfTwoEqualSections", "[save]\r\na=1\r\n[save]\r\nb=2\r\n",
     [](const char* p) { return VLBase_SetProfileString(p, "save", "b", "3"); }, VL_OK,
     "[save]\r\na=1\r\nb=3\r\n[save]\r\nb=2\r\n"},
    {"SetAppendsNewSectionAtEnd", "[a]\r\nx=1\r\n",
     [](const char* p) { return VLBase_SetProfileString(p, "b", "y", ""); }, VL_OK,
     "[a]\r\nx=1\r\n[b]\r\ny=\r\n"},
    {"ChangeDropsCommentsBlankLinesAndLinesBeforeFirstSection", "top=1\n; note\n\n[a]\n#x=1\n;y=2\n",
     [](const char* p) { return VLBase_SetProfileInt(p, "a", "n", 5); }, VL_OK, "[a]\r\n#x=1\r\nn=5\r\n"},
    {"KeyWithoutEqualsIsWrittenBackWithIt", "[info]\ntype\n",
     [](const char* p) { return VLBase_SetProfileInt(p, "info", "showId", 1); }, VL_OK,
     "[info]\r\ntype=\r\nshowId=1\r\n"},
    {"ValueKeepsBlanksQuotesAndFurtherEquals", "[a]\r\n k = \"b=c\" \r\n",
     [](const char* p) { return VLBase_SetProfileString(p, "a", "q", "1"); }, VL_OK,
     "[a]\r\n k = \"b=c\" \r\nq=1\r\n"},
    {"RestOfLineAfterLoneCarriageReturnIsDropped", "[a]\rjunk\nk=v\rmore\n",
     [](const char* p) { return VLBase_SetProfileString(p, "a", "k", "w"); }, VL_OK, "[a]\r\nk=w\r\n"},
    {"SmallestIntIsWrittenWhole", kMissing,
     [](const char* p) { return VLBase_SetProfileInt(p, "n", "v", INT_MIN); }, VL_OK,
     "[n]\r\nv=-2147483648\r\n"},
    {"RemoveConfigKeepsOrderOfTheRest", "[a]\nx=1\ny=2\nx=3\nz=4\n",
     [](const char* p) { return VLBase_RemoveProfileConfig(p, "a", "x"); }, VL_OK,
     "[a]\r\ny=2\r\nx=3\r\nz=4\r\n"},
    {"RemoveSectionOnMissingFileCreatesEmptyFile", kMissing,
     [](const char* p) { return VLBase_RemoveProfileSection(p, "a"); }, VL_OK, ""},
    {"RemoveAbsentSectionStillRewritesWithoutComments", ";c\n[a]\nx=1\n",
     [](const char* p) { return VLBase_RemoveProfileSection(p, "b"); }, VL_OK, "[a]\r\nx=1\r\n"},
    {"RemoveSectionTakesFirstOfTwo", "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n",
     [](const char* p) { return VLBase_RemoveProfileSection(p, "a"); }, VL_OK,
     "[b]\r\ny=2\r\n[a]\r\nz=3\r\n"},
    {"RenameKeepsPlaceAndEntriesOfTheFirstSectionOnly", "[old]\nx=1\n[new]\ny=2\n[old]\nz=3\n",
     [](const char* p) { return VLBase_RenameProfileSection(p, "old", "new"); }, VL_OK,
     "[new]\r\nx=1\r\n[new]\r\ny=2\r\n[old]\r\nz=3\r\n"},
    {"SectionLineWithTrailingBlankIsAnotherSection", "[info] \nk=1\n",
     [](const char* p) { return VLBase_SetProfileString(p, "info", "k", "2"); }, VL_OK,
     "[info] \r\nk=1\r\n[info]\r\nk=2\r\n"},
};

// Shows the case name in failure messages; without it GoogleTest would dump the bytes of the
// struct, pointers included.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the file fixture with the parameter interface, because the fixture's base is not itself
// parameterised.
class IniProfileChange : public IniProfileFile, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(IniProfileChange, RewritesTheFileAsTheDialectSays) {
    const ChangeCase& c = GetParam();
    prepare(c.before);
    EXPECT_EQ(c.operation(path_.c_str()), c.result);
    // Compares the whole file, so a change to any unrelated section, line end or order fails the
    // case too.
    EXPECT_EQ(after(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniProfileChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    // Stays VL_OK when the section or key is absent, as long as the file could be read; the
    // default then arrives in the value.
    int result;
    const char* value; // GetProfileString with the default "dflt"
    // The default -1 applies only when the key is not found. A key that is found but holds no
    // number gives 0.
    int number;        // GetProfileInt with the default -1
};

// In "writeLog = 0" the key is "writeLog " with its blank and the value is " 0", so asking for
// "writeLog" gives the default while the longer name gives 0. Number reading skips a leading blank
// and stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0. Values
// outside the int range are clamped to its limits. A key that exists only in the second of two
// equal sections counts as absent.
const LookupCase kLookupCases[] = {
    {"FoundValue", "[info]\r\nwriteLog=0\r\n", "info", "writeLog", VL_OK, "0", 0},
    {"LineFeedOnlyFileIsRead", "[info]\nwriteLog=7\n", "info", "writeLog", VL_OK, "7", 7},
    {"SectionWithTrailingBlankIsNotFound", "[info] \nwriteLog=0\n", "info", "writeLog", VL_OK, "dflt", -1},
    {"SectionNameCaseMatters", "[Info]\nwriteLog=0\n", "info", "writeLog", VL_OK, "dflt", -1},
    {"KeyCaseMatters", "[info]\nWriteLog=0\n", "info", "writeLog", VL_OK, "dflt", -1},
    {"BlanksAroundEqualsBelongToKeyAndValue", "[info]\nwriteLog = 0\n", "info", "writeLog", VL_OK, "dflt",
     -1},
    {"BlankBeforeEqualsIsPartOfTheKey", "[info]\nwriteLog = 0\n", "info", "writeLog ", VL_OK, " 0", 0},
    {"HashIsNoComment", "[a]\n#x=1\n", "a", "#x", VL_OK, "1", 1},
    {"SemicolonLineIsComment", "[a]\n;x=1\n", "a", ";x", VL_OK, "dflt", -1},
    {"KeyWithoutEqualsHasEmptyValue", "[info]\ntype\n", "info", "type", VL_OK, "", 0},
    {"ValueKeepsFurtherEquals", "[a]\na=b=c\n", "a", "a", VL_OK, "b=c", 0},
    {"QuotesStayInValue", "[a]\nq=\"x\"\n", "a", "q", VL_OK, "\"x\"", 0},
    {"FirstOfTwoSectionsAnswers", "[s]\nk=1\n[s]\nk=2\n", "s", "k", VL_OK, "1", 1},
    {"FirstOfTwoEntriesAnswers", "[s]\nk=1\nk=2\n", "s", "k", VL_OK, "1", 1},
    {"SecondSectionOfSameNameIsNeverSearched", "[s]\na=1\n[s]\nk=2\n", "s", "k", VL_OK, "dflt", -1},
    {"LinesBeforeFirstSectionAreIgnored", "k=1\n[s]\n", "s", "k", VL_OK, "dflt", -1},
    {"DigitsThenLetters", "[s]\nk=12abc\n", "s", "k", VL_OK, "12abc", 12},
    {"LettersOnly", "[s]\nk=abc\n", "s", "k", VL_OK, "abc", 0},
    {"LeadingBlank", "[s]\nk= 7\n", "s", "k", VL_OK, " 7", 7},
    {"NegativeNumber", "[s]\nk=-42\n", "s", "k", VL_OK, "-42", -42},
    {"TooLargeClampsToIntMax", "[s]\nk=99999999999\n", "s", "k", VL_OK, "99999999999", INT_MAX},
    {"TooSmallClampsToIntMin", "[s]\nk=-99999999999\n", "s", "k", VL_OK, "-99999999999", INT_MIN},
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class IniProfileLookup : public IniProfileFile, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(IniProfileLookup, AnswersValueOrDefaultAndNeverWrites) {
    const LookupCase& c = GetParam();
    prepare(c.before);
    char buffer[64] = {};
    EXPECT_EQ(VLBase_GetProfileString(path_.c_str(), c.section, c.key, "dflt", buffer, sizeof buffer),
              c.result);
    EXPECT_STREQ(buffer, c.value);
    // Differs from the default and from the expected numbers of the table, so a call that never
    // stored its result is noticed.
    int number = 12345;
    EXPECT_EQ(VLBase_GetProfileInt(path_.c_str(), c.section, c.key, -1, &number), c.result);
    EXPECT_EQ(number, c.number);
    // A lookup must not even normalise line ends: a file with LF only still has them afterwards.
    EXPECT_EQ(after(), c.before);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniProfileLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value far beyond any line buffer (a deep batch folder path) is one line: read whole, kept whole
// when another key changes, and a line without '=' of that length stays one key.
TEST_F(IniProfileFile, LongLinesAreReadAndRewrittenWhole) {
    // The value has 8 + 2985 + 1 = 2994 characters, which fits the 4096-byte buffer below together
    // with its terminator.
    const std::string folder = "/home/u/" + std::string(2985, 'd') + "/";
    const std::string lone(3000, 'k');
    const std::string before =
        "[AquireInto]\r\nfolder=" + folder + "\r\n" + lone + "\r\n[global]\r\nlanguage=english\r\n";
    prepare(before.c_str());

    std::vector<char> buffer(4096, '\0');
    ASSERT_EQ(VLBase_GetProfileString(path_.c_str(), "AquireInto", "folder", "", buffer.data(),
                                      unsigned(buffer.size())),
              VL_OK);
    EXPECT_EQ(std::string(buffer.data()), folder);
    // The line of 3000 letters without '=' must be found under its full name; had it been split
    // into pieces, no key of that length would exist.
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "AquireInto", lone.c_str()), VL_OK);

    // The change is made in another section, so both long lines pass through the rewrite unaltered
    // except for the '=' that the lone key gains.
    ASSERT_EQ(VLBase_SetProfileString(path_.c_str(), "global", "language", "chinese"), VL_OK);
    EXPECT_EQ(after(),
              "[AquireInto]\r\nfolder=" + folder + "\r\n" + lone + "=\r\n[global]\r\nlanguage=chinese\r\n");
}

// The default is delivered together with VL_FILE_NOT_EXIST, so a caller may use the value without
// looking at the result. The search has no default to give and answers VL_FAILURE, the same as for
// a key that is not there.
TEST_F(IniProfileFile, MissingFileGivesDefaultWithNotExistAndIsNotCreated) {
    char buffer[16] = {};
    EXPECT_EQ(VLBase_GetProfileString(path_.c_str(), "s", "k", "dflt", buffer, sizeof buffer),
              VL_FILE_NOT_EXIST);
    EXPECT_STREQ(buffer, "dflt");
    int number = 0;
    EXPECT_EQ(VLBase_GetProfileInt(path_.c_str(), "s", "k", 31, &number), VL_FILE_NOT_EXIST);
    EXPECT_EQ(number, 31);
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "s", "k"), VL_FAILURE);
    EXPECT_FALSE(fs::exists(path_));
}

// An empty value still counts as present, which a lookup with an empty default could not tell from
// a missing key.
TEST_F(IniProfileFile, SearchFindsKeyWithEmptyValue) {
    prepare("[s]\nempty=\n");
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "s", "empty"), VL_OK);
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "s", "other"), VL_FAILURE);
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "t", "empty"), VL_FAILURE);
}

TEST_F(IniProfileFile, StringIsCutToTheCallersBuffer) {
    prepare("[s]\nk=abcdef\n");
    // Filled with 'z' so that bytes written past the given size would show.
    char buffer[8] = "zzzzzzz";
    // Size 4 leaves room for three characters and the terminator at index 3, so index 4 must still
    // hold its 'z'.
    EXPECT_EQ(VLBase_GetProfileString(path_.c_str(), "s", "k", "d", buffer, 4), VL_OK);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'z');
    // The default is cut by the same rule: size 3 turns "longdefault" into "lo".
    EXPECT_EQ(VLBase_GetProfileString(path_.c_str(), "s", "missing", "longdefault", buffer, 3), VL_OK);
    EXPECT_STREQ(buffer, "lo");
}

class IniProfileNotAFile : public IniProfileFile, public ::testing::WithParamInterface<const char*> {};

// Opening a pipe in the usual way waits for a partner at the other end, and none exists here, so a
// library that did so would hang this test. Readers still deliver the default along with the
// refusal.
TEST_P(IniProfileNotAFile, AnswersAccessDeniedWithoutBlockingAndIsNeverReplaced) {
    // Copied into a string so that == below compares the text and not two pointers.
    const std::string kind = GetParam();
    if (kind == "folder") fs::create_directory(path_);
    if (kind == "pipe") {
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    char buffer[16] = {};
    EXPECT_EQ(VLBase_GetProfileString(path_.c_str(), "s", "k", "dflt", buffer, sizeof buffer),
              VL_ACCESS_DENIED);
    EXPECT_STREQ(buffer, "dflt");
    int number = 0;
    EXPECT_EQ(VLBase_GetProfileInt(path_.c_str(), "s", "k", 8, &number), VL_ACCESS_DENIED);
    EXPECT_EQ(number, 8);
    EXPECT_EQ(VLBase_SearchProfileConfig(path_.c_str(), "s", "k"), VL_FAILURE);
    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "s", "k", "v"), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_RemoveProfileSection(path_.c_str(), "s"), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_RenameProfileSection(path_.c_str(), "s", "t"), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_RemoveProfileConfig(path_.c_str(), "s", "k"), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_SetProfileInt(path_.c_str(), "s", "k", 1), VL_ACCESS_DENIED);
    // Both checks run for both kinds: a folder has to remain a folder and not be a pipe, and the
    // other way round, so a replacement by a plain file fails either case.
    EXPECT_EQ(fs::is_directory(path_), kind == "folder");
    EXPECT_EQ(fs::is_fifo(path_), kind == "pipe");
}

INSTANTIATE_TEST_SUITE_P(Kinds, IniProfileNotAFile, ::testing::Values("folder", "pipe"));

// Root reads every file, so a root test process makes the attempt in a child running as an
// unprivileged user. The folder is opened to that user, so a change written anyway would land.
int asUnprivilegedUser(const fs::path& folder, const std::function<int()>& body) {
    // Remembers the former mode of each folder that is changed, so that it can be put back after
    // the child has ended.
    std::vector<std::pair<fs::path, mode_t>> opened;
    // Climbs from the folder up to, but not including, the root, because a user needs search
    // permission on every folder of a path to reach the file.
    for (fs::path at = fs::canonical(folder); at != at.root_path(); at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) != 0) return -1;
        // The folder itself is opened fully, its ancestors only gain the search bit for others:
        // 0700 becomes 0701. The mask 07777 strips the file type from st_mode, so only permission
        // bits are compared and set.
        const mode_t wanted = at == fs::canonical(folder) ? 0777 : (info.st_mode | S_IXOTH) & 07777;
        // Folders that already have the wanted mode are not recorded and thus not touched by the
        // restore.
        if ((info.st_mode & 07777) == wanted) continue;
        opened.emplace_back(at, info.st_mode & 07777);
        chmod(at.c_str(), wanted);
    }
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Status 100 reports that the switch of user failed.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        // _exit ends the child without running the exit handlers or flushing the buffers it
        // inherited from the test process. Only the low eight bits of the body's answer reach the
        // parent.
        _exit(body());
    }
    int status = 0;
    // The wait is skipped when fork failed, as waitpid with -1 would wait for any child at all.
    const bool ended = child > 0 && waitpid(child, &status, 0) == child;
    for (const auto& [path, mode] : opened)
        chmod(path.c_str(), mode);
    // A child that was killed by a signal, or never started, answers -1, which no exit status can
    // equal.
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A change that leaves the bytes as they are writes nothing: the file keeps its inode and its time,
// and no temporary file is made beside it. A change of one byte replaces it as usual.
TEST_F(IniProfileFile, ChangeToWhatTheFileAlreadySaysLeavesItUntouched) {
    // Already written in the form the library produces, with CR LF and no comments, so setting an
    // equal value yields identical bytes.
    const std::string old = "[global]\r\nlanguage=english\r\n[device]\r\nlast=R700\r\n";
    prepare(old.c_str());
    // Plants a modification time far in the past, so a rewrite would be visible even if it
    // happened within the same second as the file's creation.
    const timespec planted[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), planted, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);

    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "global", "language", "english"), VL_OK);
    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "device", "last", "R700"), VL_OK);
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The local struct hides the fixture's method of the same name, hence the explicit this.
    EXPECT_EQ(this->after(), old);
    // Only config.ini itself may be in the folder; a second entry would be a leftover temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    EXPECT_EQ(VLBase_SetProfileInt(path_.c_str(), "device", "last", 7), VL_OK);
    EXPECT_EQ(this->after(), "[global]\r\nlanguage=english\r\n[device]\r\nlast=7\r\n");
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // A real change puts a new file in the place of the old one, which is why the inode differs
    // now.
    EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(IniProfileFile, UnreadableFileIsNeverRewritten) {
    prepare("[s]\nk=1\n");
    // Write permission without read permission: a library that took the failed read for an empty
    // file could go on and lose the existing content.
    chmod(path_.c_str(), 0200);
    const auto change = [this] { return VLBase_SetProfileString(path_.c_str(), "s", "k", "2"); };
    // Run as root, the change is made in the child and its result code comes back as the exit
    // status; otherwise the permission already binds the test process and a direct call is enough.
    EXPECT_EQ(geteuid() == 0 ? asUnprivilegedUser(folder_, change) : change(), VL_ACCESS_DENIED);
    chmod(path_.c_str(), 0600);
    EXPECT_EQ(after(), "[s]\nk=1\n");
}

TEST_F(IniProfileFile, ReadOnlyFileIsNeverReplaced) {
    // The folder is writable, so a replacement through it would succeed: the file's own mode counts.
    const std::string old = "[s]\r\nk=1\r\n";
    prepare(old.c_str());
    chmod(path_.c_str(), 0444);
    // These calls stay in the test process even when it runs as root, for whom the mode is no
    // obstacle to writing, so the refusal has to follow from the mode bits.
    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "s", "k", "2"), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_SetProfileInt(path_.c_str(), "s", "n", 3), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_RemoveProfileSection(path_.c_str(), "s"), VL_ACCESS_DENIED);
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(after(), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    // Made writable again, it changes as usual.
    chmod(path_.c_str(), 0644);
    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "s", "k", "2"), VL_OK);
    EXPECT_EQ(after(), "[s]\r\nk=2\r\n");
}

TEST_F(IniProfileFile, WriteOnAFullDiskAnswersDiskFullAndLeavesTheOldFile) {
    const std::string folder = folder_.string();
    // The body reports through numbers: 10 means the disk could not be filled, 20 plus the result
    // an unexpected answer, 11 a damaged old file, 12 a wrong number of files, and 0 success.
    const int result = vl::testing::runOnSmallFileSystem(folder, 64 * 1024, [&] {
        const std::string old = "[s]\r\nk=1\r\n";
        writeBytes(path_, old);
        if (!vl::testing::fillFileSystem(folder, "filler", 0)) return 10;
        // The new value is far larger than the old file, so it cannot be stored in the space that
        // file already occupies.
        const int set = VLBase_SetProfileString(path_.c_str(), "s", "k", std::string(8192, 'v').c_str());
        if (set != VL_DISK_FULL) return 20 + set;
        if (readBytes(path_) != old) return 11;
        // The two expected entries are config.ini and the filler; a third would be an unfinished
        // temporary file.
        return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()) == 2 ? 0 : 12;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

TEST_F(IniProfileFile, WriteIntoMissingFolderAnswersAccessDeniedAndLogsIt) {
    const std::string inMissing = (folder_ / "absent" / "config.ini").string();
    EXPECT_EQ(VLBase_SetProfileString(inMissing.c_str(), "s", "k", "v"), VL_ACCESS_DENIED);
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(folder_ / "absent"));

    char logFolder[4096];
    ASSERT_EQ(VLBase_GetLogFilePath(logFolder, sizeof logFolder), VL_OK);
    // Joins all files of the log folder, so the search does not depend on the day's file name.
    std::string logged;
    for (const auto& entry : fs::directory_iterator(logFolder))
        logged += readBytes(entry.path());
    EXPECT_NE(logged.find("[ERR] IniWriteValue: fopen fail " + inMissing + " errno="), std::string::npos);
}

TEST_F(IniProfileFile, WriteThatFailsMidwayLeavesTheOldFileWhole) {
    const std::string old = "[s]\r\nk=1\r\n";
    prepare(old.c_str());
    // The limit set below cannot be confined to one call, so a child takes it on and the test
    // process keeps its own.
    pid_t child = fork();
    if (child == 0) {
        // The file size limit makes the write of the new content fail after a few bytes.
        signal(SIGXFSZ, SIG_IGN);
        // The new content is 7 + 100 + 2 = 109 bytes, so it breaks off at byte 16, well after the
        // write has begun. With the signal ignored, the write returns an error instead of ending
        // the process.
        rlimit tiny{16, 16};
        setrlimit(RLIMIT_FSIZE, &tiny);
        _exit(VLBase_SetProfileString(path_.c_str(), "s", "k", std::string(100, 'v').c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Reaching the size limit is answered as denied access, unlike the full disk, which has its
    // own code.
    EXPECT_EQ(WEXITSTATUS(status), VL_ACCESS_DENIED);
    // The old bytes survive because the new content is not written over them in place.
    EXPECT_EQ(after(), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(IniProfileFile, ChangeKeepsModeLeavesNoTemporaryFileAndFollowsSymbolicLink) {
    const fs::path target = folder_ / "real.ini";
    writeBytes(target, "[s]\nk=1\n");
    // An unusual mode, so that a replacement created with default permissions would be noticed.
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, path_);

    ASSERT_EQ(VLBase_SetProfileString(path_.c_str(), "s", "k", "2"), VL_OK);
    // Putting the new file at the path of the link would leave a plain file here and the old
    // content in the target.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(readBytes(target), "[s]\r\nk=2\r\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The link and its target, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

// A settings file with a second name (a hard link) is not split from it: the change is refused and
// both names keep the old content.
TEST_F(IniProfileFile, ChangeOfAFileWithASecondNameIsRefusedAndBothNamesKeepTheirContent) {
    const std::string old = "[s]\r\nk=1\r\n";
    prepare(old.c_str());
    const fs::path second = folder_ / "second-name.ini";
    fs::create_hard_link(path_, second);

    // Replacing the file under one name would leave the other name with the old content, so the
    // library refuses instead of writing.
    EXPECT_EQ(VLBase_SetProfileString(path_.c_str(), "s", "k", "2"), VL_ACCESS_DENIED);
    EXPECT_EQ(after(), old);
    EXPECT_EQ(readBytes(second), old);
    // Still two names for one file: a replacement under the first name would have brought its
    // count down to 1.
    EXPECT_EQ(fs::hard_link_count(path_), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

// No file exists at this path, so VL_INVALID_ARG from the readers shows that arguments are checked
// before the file is looked for; otherwise VL_FILE_NOT_EXIST would come back.
TEST_F(IniProfileFile, NullArgumentsAnswerInvalidWithoutTouchingTheFile) {
    char buffer[8];
    int number = 0;
    const char* p = path_.c_str();
    // A buffer of size 0 counts as invalid too, since not even the terminator fits.
    EXPECT_EQ(VLBase_GetProfileString(p, "s", "k", "d", buffer, 0), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetProfileString(p, "s", "k", nullptr, buffer, 8), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetProfileString(nullptr, "s", "k", "d", buffer, 8), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetProfileInt(p, "s", "k", 0, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetProfileInt(p, nullptr, "k", 0, &number), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_SetProfileString(p, "s", nullptr, "v"), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_SetProfileString(p, "s", "k", nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_SetProfileInt(p, nullptr, "k", 1), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_RemoveProfileConfig(p, "s", nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_RemoveProfileSection(nullptr, "s"), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_RenameProfileSection(p, "s", nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_SearchProfileConfig(p, nullptr, "k"), VL_INVALID_ARG);
    // The setters and removers would create the file when given valid arguments, so its absence
    // shows that they stopped before writing.
    EXPECT_FALSE(fs::exists(path_));
}

} // namespace
