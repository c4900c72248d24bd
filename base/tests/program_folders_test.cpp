// Folders and names of the program under a controlled HOME, XDG folders and TMPDIR, the file name
// helpers, and first.cfg beside a small probe program.
#include "VLBase.h"

#include "text_shape.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder tests each run in private user folders and a private temporary folder, which the probe
// programs they start inherit.
class ProgramFolders : public PrivateFoldersTest {};
// Each fixture name becomes a suite name in the test report. The classes add nothing of their own,
// so tests in all four get the same private folders.
class TmpFileName : public PrivateFoldersTest {};
class Folders : public PrivateFoldersTest {};
class FirstCfgShared : public PrivateFoldersTest {};

// An unset variable and an empty one both come back as "", so a test that must tell them apart has
// to set up that state itself. The returned string is a copy and stays valid when the test changes
// the variable later.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The buffer starts zeroed, so a getter that fails without writing yields "" and a recorded
// failure instead of a read of uninitialised bytes. The expectation does not stop the test; the
// caller's own comparison still runs.
std::string query(int (*function)(char*, unsigned int)) {
    char buffer[4096] = {};
    EXPECT_EQ(function(buffer, sizeof buffer), VL_OK);
    return buffer;
}

// Builds the name from the local calendar day, not UTC: four digits of year, then month and day
// padded to two. That is 12 characters and the terminator, well within the 32 bytes.
std::string todaysLogName() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.log", &local);
    return name;
}

TEST_F(ProgramFolders, FollowTheDataHomeAndTheProgramName) {
    const std::string dataHome = env("XDG_DATA_HOME");
    EXPECT_EQ(query(VLBase_GetConfigPath), dataHome + "/vlbase_tests/Cfg/");
    EXPECT_EQ(query(VLBase_GetLogFilePath), dataHome + "/vlbase_tests/Log/");
    EXPECT_EQ(query(VLBase_GetProcessName), "vlbase_tests");
    // This check comes after the getters on purpose: it shows that asking for the path leaves the
    // disk alone.
    EXPECT_FALSE(fs::exists(dataHome + "/vlbase_tests/Cfg")) << "the configuration folder is never created";
}

TEST_F(ProgramFolders, WithoutUsableDataHomeUseTheHomeFolder) {
    const std::string home = env("HOME");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // deduce. The three entries are a variable that is absent, one that is present but empty, and
    // one that is not an absolute path.
    for (const char* dataHome : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        if (dataHome) {
            setenv("XDG_DATA_HOME", dataHome, 1);
        } else {
            // setenv with "" would leave the variable present, which is the next case, so absence
            // needs its own call.
            unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(query(VLBase_GetConfigPath), home + "/.local/share/vlbase_tests/Cfg/")
            << (dataHome ? dataHome : "unset");
    }
}

// A row gives its expected folder in one of two ways, because the home folder is only known once
// the fixture has set it up: a tail to append to HOME, or a complete path.
struct DocumentsCase {
    const char* name;
    const char* userDirs;          // nullptr: no user-dirs.dirs
    std::string expectedUnderHome; // "" when the expected value is absolute
    const char* expectedAbsolute;
};

TEST_F(ProgramFolders, DocumentsComeFromUserDirsElseHomeDocuments) {
    const std::string home = env("HOME");
    const std::string userDirs = env("XDG_CONFIG_HOME") + "/user-dirs.dirs";
    const DocumentsCase cases[] = {
        {"NoUserDirs", nullptr, "/Documents/", nullptr},
        {"HomeRelative", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         "/Papers/", nullptr},
        {"Absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "", "/srv/docs/"},
        {"WithoutDocumentsKey", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/Documents/", nullptr},
    };
    for (const auto& c : cases) {
        // Clears the file of the previous row, so that a row without user-dirs.dirs really runs
        // without one. Removing a file that is not there is no error.
        fs::remove(userDirs);
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the library is asked.
        if (c.userDirs) std::ofstream(userDirs) << c.userDirs;
        // The absolute value wins when present. "HomeRelative" expects HOME followed by
        // "/Papers/", while "Absolute" expects "/srv/docs/" without a second slash added to the
        // one already in the file.
        const std::string expected = c.expectedAbsolute ? c.expectedAbsolute : home + c.expectedUnderHome;
        EXPECT_EQ(query(VLBase_GetDocumentsPath), expected) << c.name;
    }
}

TEST_F(ProgramFolders, TemporaryFolderFollowsTmpdir) {
    // The expected value ends in exactly one slash whether or not TMPDIR had one, and an empty
    // variable counts as an unset one.
    const struct {
        const char* tmpdir;
        const char* expected;
    } cases[] = {
        {"/var/tmp/x", "/var/tmp/x/"}, {"/var/tmp/y/", "/var/tmp/y/"}, {"", "/tmp/"}, {nullptr, "/tmp/"}};
    for (const auto& c : cases) {
        if (c.tmpdir) {
            setenv("TMPDIR", c.tmpdir, 1);
        } else {
            unsetenv("TMPDIR");
        }
        EXPECT_EQ(query(VLBase_GetTmpPath), c.expected);
    }
}

TEST_F(ProgramFolders, CurrentFolderIsSetAndReadWithFinalSeparator) {
    // The canonical form has its symbolic links resolved and no final slash, so it matches what
    // the system reports as current folder once "/" is appended.
    const std::string target = fs::canonical(env("TMPDIR")).string();
    EXPECT_EQ(VLBase_SetCurrentDir(target.c_str()), VL_OK);
    EXPECT_EQ(query(VLBase_GetCurrentDir), target + "/");
    EXPECT_EQ(VLBase_SetCurrentDir("/"), VL_OK);
    // The root already ends in its separator, so the answer must not become "//".
    EXPECT_EQ(query(VLBase_GetCurrentDir), "/");
    EXPECT_EQ(VLBase_SetCurrentDir((target + "/absent").c_str()), VL_FAILURE);
    EXPECT_EQ(VLBase_SetCurrentDir(nullptr), VL_INVALID_ARG);
}

TEST_F(ProgramFolders, ResultThatDoesNotFitIsNotWrittenAtAll) {
    const std::string config = query(VLBase_GetConfigPath);
    std::string buffer(config.size() + 8, 'x');
    // config.size() counts the characters without the terminator, so this size is exactly one byte
    // short and size() + 1 is the smallest that works.
    EXPECT_EQ(VLBase_GetConfigPath(buffer.data(), static_cast<unsigned>(config.size())), VL_FAILURE);
    // The whole buffer is compared, including the eight spare bytes, so even a truncated copy or a
    // lone terminator would show.
    EXPECT_EQ(buffer, std::string(config.size() + 8, 'x'));
    EXPECT_EQ(VLBase_GetConfigPath(buffer.data(), static_cast<unsigned>(config.size() + 1)), VL_OK);
    EXPECT_STREQ(buffer.c_str(), config.c_str());
    // A size of zero is judged a bad argument, unlike a size that is merely too small, which is a
    // failure.
    EXPECT_EQ(VLBase_GetConfigPath(buffer.data(), 0), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetTmpPath(nullptr, 10), VL_INVALID_ARG);
}

// The first argument is an address, and the answer is the file of the module that contains it.
// Null, or an address inside no library, names the program.
TEST_F(ProgramFolders, ModuleNameNamesTheLibraryOrTheProgram) {
    const std::string program = fs::canonical("/proc/self/exe").string();
    char buffer[4096];
    ASSERT_EQ(VLBase_GetModuleName(nullptr, buffer, sizeof buffer), VL_OK);
    EXPECT_EQ(buffer, program);
    // A stack address belongs to no loaded file, so this takes the fallback to the program
    // although the pointer is not null.
    int onStack = 0;
    ASSERT_EQ(VLBase_GetModuleName(&onStack, buffer, sizeof buffer), VL_OK);
    EXPECT_EQ(buffer, program);
    // The address of one of the library's own functions lies in its code, so here the library is
    // named instead of the program.
    ASSERT_EQ(VLBase_GetModuleName(reinterpret_cast<const void*>(&VLBase_GetUuid), buffer, sizeof buffer),
              VL_OK);
    EXPECT_EQ(buffer, fs::canonical(std::string(VL_PROGRAM_DIR) + "/libVLBase.so").string());
}

TEST(Uuid, IsThirtyTwoLowerCaseHexDigitsOfARandomGuid) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        // 32 digits and the terminator, with no dashes: the smallest buffer that works.
        char buffer[33];
        ASSERT_EQ(VLBase_GetUuid(buffer, sizeof buffer), VL_OK);
        // Counting from 0, digit 12 is the version of the GUID and must be 4, which marks a random
        // one. Digit 16 holds the variant bits, which leave only 8, 9, a or b; the shape cannot
        // express that choice, so the next line checks it.
        EXPECT_TRUE(hasShape(buffer, "~~~~~~~~~~~~4~~~~~~~~~~~~~~~~~~~")) << buffer;
        EXPECT_NE(std::string_view("89ab").find(buffer[16]), std::string_view::npos) << buffer;
        seen.insert(buffer);
    }
    // The set drops duplicates, so one repeated value among the 50 would make it smaller.
    EXPECT_EQ(seen.size(), 50u);
    // One byte short of the 33 needed. The text placed here must survive the refused call.
    char small[32] = "unchanged";
    EXPECT_EQ(VLBase_GetUuid(small, sizeof small), VL_FAILURE);
    EXPECT_STREQ(small, "unchanged");
}

TEST_F(TmpFileName, IsTemporaryFolderGuidAndSuffix) {
    const std::string folder = env("TMPDIR");
    // A null suffix and an empty one give the same name, without a dangling dot.
    const struct {
        const char* suffix;
        std::string shape;
    } cases[] = {
        {"bmp", std::string(32, '~') + ".bmp"}, {nullptr, std::string(32, '~')}, {"", std::string(32, '~')}};
    for (const auto& c : cases) {
        char buffer[4096];
        ASSERT_EQ(VLBase_GetTmpFileName(c.suffix, buffer, sizeof buffer), VL_OK);
        const std::string name = buffer;
        ASSERT_EQ(name.substr(0, folder.size()), folder);
        // What follows the folder must be the digits at once, so this holds only while TMPDIR ends
        // in a slash; otherwise the remainder would begin with one.
        EXPECT_TRUE(hasShape(name.substr(folder.size()), c.shape)) << name;
        // The call only makes up a name; creating the file is left to the caller.
        EXPECT_FALSE(fs::exists(name));
    }
    // The 32 digits, ".bmp" and the terminator take 37 bytes, so a temporary folder path of four
    // characters or more no longer fits in 40.
    char small[40];
    EXPECT_EQ(VLBase_GetTmpFileName("bmp", small, sizeof small), VL_FAILURE);
}

using NameFunction = int (*)(const char*, char*, unsigned int);

// One table serves two tests: the first checks results and outputs, the second reuses the rows
// that succeed to derive buffer sizes. A row with VL_OK must therefore have an output, because its
// length is taken. The function text only labels failures.
struct NameCase {
    const char* function;
    NameFunction call;
    const char* path;
    int result;
    const char* output; // unused when the result is not VL_OK
};

// The rows fix these rules. A backslash separates only when the path has no slash. A dot counts
// only after the last separator, and only the last dot counts, so "x.tar.gz" splits into "x.tar"
// and "gz". Without a separator the name and path calls fail; without a dot the suffix call fails
// but the prefix call returns the whole text. Standardising turns each run of separators into one
// slash and leaves "." and ".." alone.
const NameCase kNameCases[] = {
    {"GetFileName", VLBase_GetFileName, "/a/b.txt", VL_OK, "b.txt"},
    {"GetFileName", VLBase_GetFileName, "/a\\b", VL_OK,
     "a\\b"}, // a slash exists: the backslash is a name byte
    {"GetFileName", VLBase_GetFileName, "C:\\a\\b", VL_OK, "b"},
    {"GetFileName", VLBase_GetFileName, "name", VL_FAILURE, nullptr},
    {"GetFileName", VLBase_GetFileName, "/a/", VL_OK, ""},
    {"GetFilePath", VLBase_GetFilePath, "/a/b.txt", VL_OK, "/a/"},
    {"GetFilePath", VLBase_GetFilePath, "C:\\a\\b.txt", VL_OK, "C:\\a\\"},
    {"GetFilePath", VLBase_GetFilePath, "b.txt", VL_FAILURE, nullptr},
    {"GetFilePrefix", VLBase_GetFilePrefix, "/a/b.txt", VL_OK, "/a/b"},
    {"GetFilePrefix", VLBase_GetFilePrefix, "/a.b/c", VL_OK, "/a.b/c"},
    {"GetFilePrefix", VLBase_GetFilePrefix, "C:\\a.b\\c", VL_OK, "C:\\a.b\\c"},
    {"GetFilePrefix", VLBase_GetFilePrefix, "b.", VL_OK, "b"},
    {"GetFilePrefix", VLBase_GetFilePrefix, "x.tar.gz", VL_OK, "x.tar"},
    {"GetFilePrefix", VLBase_GetFilePrefix, "plain", VL_OK, "plain"},
    {"GetFileSuffix", VLBase_GetFileSuffix, "x.tar.gz", VL_OK, "gz"},
    {"GetFileSuffix", VLBase_GetFileSuffix, "/a.b/c", VL_FAILURE, nullptr},
    {"GetFileSuffix", VLBase_GetFileSuffix, "b.", VL_OK, ""},
    {"GetFileSuffix", VLBase_GetFileSuffix, "plain", VL_FAILURE, nullptr},
    {"GetFileSuffix", VLBase_GetFileSuffix, "/\xE4\xB8\xAD\xE6\x96\x87.jpg", VL_OK, "jpg"},
    {"StandardiseFileName", VLBase_StandardiseFileName, "C:/a//b\\\\\\c/", VL_OK, "C:/a/b/c/"},
    {"StandardiseFileName", VLBase_StandardiseFileName, "\\\\server\\share", VL_OK, "/server/share"},
    {"StandardiseFileName", VLBase_StandardiseFileName, "/a/./b/../C", VL_OK, "/a/./b/../C"},
};

TEST(FileNames, SplitAndNormaliseAsTheTableSays) {
    for (const NameCase& c : kNameCases) {
        // The preset text lets one comparison cover both outcomes: a failing call must leave it as
        // it is.
        char buffer[64] = "untouched";
        EXPECT_EQ(c.call(c.path, buffer, sizeof buffer), c.result) << c.function << " " << c.path;
        EXPECT_STREQ(buffer, c.result == VL_OK ? c.output : "untouched") << c.function << " " << c.path;
    }
}

TEST(FileNames, TooSmallBufferOrNullAnswersWithoutWriting) {
    for (const NameCase& c : kNameCases) {
        if (c.result != VL_OK) continue;
        std::string buffer(64, 'z');
        // The exact size needed. For "b.txt" it is 6, so 5 is passed below and must fail. For an
        // empty output it is 1, so 0 is passed, which is answered as an invalid argument instead.
        const unsigned fits = static_cast<unsigned>(std::strlen(c.output) + 1);
        EXPECT_EQ(c.call(c.path, buffer.data(), fits - 1), fits == 1 ? VL_INVALID_ARG : VL_FAILURE)
            << c.function;
        EXPECT_EQ(buffer, std::string(64, 'z'));
        // The good path and the good buffer are kept in turn, so each call has just one null to
        // object to.
        EXPECT_EQ(c.call(nullptr, buffer.data(), 64), VL_INVALID_ARG);
        EXPECT_EQ(c.call(c.path, nullptr, 64), VL_INVALID_ARG);
    }
}

TEST_F(Folders, CreateDirMakesTheWholeChainAndRefusesFilesInTheWay) {
    const std::string root = env("TMPDIR") + "made";
    // The top folder does not exist yet either, so four levels are made in one call.
    EXPECT_EQ(VLBase_CreateDir((root + "/a/b/c").c_str()), VL_OK);
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    // Asking again for a folder that exists is a success, and a final slash makes no difference.
    EXPECT_EQ(VLBase_CreateDir((root + "/a/b/c/").c_str()), VL_OK);
    std::ofstream(root + "/file") << "x";
    // A plain file is refused both as the last part of the path and as a parent further up. The
    // check after the two calls makes sure it was not replaced by a folder.
    EXPECT_EQ(VLBase_CreateDir((root + "/file").c_str()), VL_ACCESS_DENIED);
    EXPECT_EQ(VLBase_CreateDir((root + "/file/below").c_str()), VL_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_regular_file(root + "/file"));
    EXPECT_EQ(VLBase_CreateDir(nullptr), VL_INVALID_ARG);
}

TEST_F(Folders, DeleteDirRemovesOnlyEmptyFoldersAndDeleteFileOnlyFiles) {
    const std::string root = env("TMPDIR") + "del";
    fs::create_directories(root + "/full");
    std::ofstream(root + "/full/f") << "x";
    fs::create_directories(root + "/empty");
    // The folder still holds a file, so it is refused; the same folder is then offered to the file
    // call, which must refuse it as well.
    EXPECT_EQ(VLBase_DeleteDir((root + "/full").c_str()), VL_FAILURE);
    EXPECT_EQ(VLBase_DeleteDir((root + "/empty").c_str()), VL_OK);
    // The second attempt finds nothing to delete, and that is a failure, not a silent success.
    EXPECT_EQ(VLBase_DeleteDir((root + "/empty").c_str()), VL_FAILURE);
    EXPECT_EQ(VLBase_DeleteFile((root + "/full").c_str()), VL_FAILURE);
    EXPECT_EQ(VLBase_DeleteFile((root + "/full/f").c_str()), VL_OK);
    EXPECT_EQ(VLBase_DeleteFile((root + "/full/f").c_str()), VL_FAILURE);
    EXPECT_FALSE(fs::exists(root + "/full/f"));
    EXPECT_EQ(VLBase_DeleteDir(nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_DeleteFile(nullptr), VL_INVALID_ARG);
}

// The probe program copied under a chosen name into a folder of its own, with or without first.cfg.
class ProbeProgram {
public:
    // The copy gives the program its own path and name, from which the library derives its
    // folders. With a null firstCfg nothing is written, but nothing is removed either, so the
    // folder must not hold a first.cfg from an earlier probe.
    ProbeProgram(const std::string& folder, const std::string& name, const char* firstCfg) {
        fs::create_directories(folder);
        path_ = folder + "/" + name;
        fs::copy_file(VLBASE_FOLDER_PROBE, path_, fs::copy_options::overwrite_existing);
        if (firstCfg) std::ofstream(folder + "/first.cfg", std::ios::binary) << firstCfg;
    }

    // Starts the probe once and turns its "key=value" lines into a map; a later line with the same
    // key replaces the earlier one. The path goes through a shell without quotes, so it must have
    // no spaces or parentheses. A key the probe did not print reads as "" in the tests.
    std::map<std::string, std::string> run() const {
        std::map<std::string, std::string> values;
        FILE* output = popen(path_.c_str(), "r");
        if (!output) return values;
        char line[4096];
        while (std::fgets(line, sizeof line, output)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            // Splits at the first equals sign, so a value may contain more of them. Lines without
            // one are ignored.
            size_t equals = text.find('=');
            if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
        }
        // Waits for the probe to end; anything but a normal exit with code 0 fails the test.
        EXPECT_EQ(pclose(output), 0);
        return values;
    }
    // Runs the probe with "twice": between its two rounds `meanwhile` acts on its file.
    std::map<std::string, std::string> runTwice(const std::function<void()>& meanwhile) const {
        std::map<std::string, std::string> values;
        int input[2];
        int output[2];
        // The flag closes these descriptors when the probe is started, so it does not hold the
        // parent's ends of its own pipes. The copies made with dup2 do not carry the flag and
        // survive as its standard input and output.
        if (pipe2(input, O_CLOEXEC) != 0) return values;
        if (pipe2(output, O_CLOEXEC) != 0) return values;
        const pid_t child = fork();
        if (child == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            // Starts the file directly, without a shell, so a name with spaces or parentheses
            // works here.
            execl(path_.c_str(), path_.c_str(), "twice", static_cast<char*>(nullptr));
            // Reached only if the program could not be started. _exit leaves at once, so the
            // forked copy of the test program does not run exit handlers or go on with the tests,
            // and the parent sees the code 127 as a failure.
            _exit(127);
        }
        // The parent must give up the child's ends. If it kept the writing end of the output pipe,
        // the reading loop would never see the end of the data.
        close(input[0]);
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        char line[4096];
        while (lines && std::fgets(line, sizeof line, lines)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            // The handshake: the probe reports that its first round is done, the action runs, and
            // only then does a newline start the second round. The line itself is not a value.
            if (text == "ready") {
                meanwhile();
                EXPECT_EQ(write(input[1], "\n", 1), 1);
                continue;
            }
            size_t equals = text.find('=');
            if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
        }
        if (lines) std::fclose(lines);
        close(input[1]);
        // If waiting fails the status stays -1, which does not count as a normal exit, so the
        // check below still fails.
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return values;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct ProbeCase {
    const char* name;
    const char* executable;
    std::string firstCfg; // empty: no first.cfg
    std::string config;   // "@" stands for the data home, "$" for the shared base folder
    std::string log;
    const char* programName;
};

// Only the first character is looked at: "@probe/Log/" becomes the data home followed by
// "/probe/Log/", and "$/Cfg/" becomes TMPDIR followed by "base/Cfg/". It runs inside the test
// because the private folders are not known when the table is built.
std::string expand(std::string text) {
    const std::string dataHome = env("XDG_DATA_HOME") + "/";
    const std::string base = env("TMPDIR") + "base";
    if (!text.empty() && text[0] == '@') text = dataHome + text.substr(1);
    if (!text.empty() && text[0] == '$') text = base + text.substr(1);
    return text;
}

// Only the last suffix is dropped from the program name, so "a.b.bin" gives "a.b". Both line
// endings are accepted in first.cfg, a final slash is not doubled, an empty value counts as none,
// and the section name is case-sensitive. A moved base replaces the program's folder altogether:
// its name no longer appears in the path.
const ProbeCase kProbeCases[] = {
    {"NoFirstCfg", "probe", "", "@probe/Cfg/", "@probe/Log/", "probe"},
    {"NameWithTwoDots", "a.b.bin", "", "@a.b/Cfg/", "@a.b/Log/", "a.b"},
    {"LocalDataPath", "probe", "[constraints]\r\nlocal_data_path=$\r\n", "$/Cfg/", "$/Log/", "probe"},
    {"LocalDataPathWithFinalSlash", "probe", "[constraints]\nlocal_data_path=$/\n", "$/Cfg/", "$/Log/",
     "probe"},
    {"EmptyLocalDataPath", "probe", "[constraints]\nlocal_data_path=\n", "@probe/Cfg/", "@probe/Log/",
     "probe"},
    {"OtherSection", "tool", "[Constraints]\nlocal_data_path=$\n", "@tool/Cfg/", "@tool/Log/", "tool"},
};

// The test framework finds this by the namespace of the type, so it must stay beside ProbeCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstCfg : public PrivateFoldersTestWithParam<ProbeCase> {};

TEST_P(FirstCfg, MovesTheProgramFoldersOfTheProgramBesideIt) {
    const ProbeCase& c = GetParam();
    std::string firstCfg = c.firstCfg;
    const size_t dollar = firstCfg.find('$');
    // Here the mark stands in the middle of the text, where expand would not see it, so it is
    // located and replaced by hand.
    if (dollar != std::string::npos) firstCfg.replace(dollar, 1, expand("$"));
    // An empty text becomes null, which means no first.cfg at all and not an empty one.
    const ProbeProgram probe(env("TMPDIR") + "programs", c.executable,
                             firstCfg.empty() ? nullptr : firstCfg.c_str());

    auto values = probe.run();
    EXPECT_EQ(values["config"], expand(c.config));
    EXPECT_EQ(values["log"], expand(c.log));
    EXPECT_EQ(values["name"], c.programName);
    EXPECT_EQ(values["module"], probe.path());
    // Loading the library opened the logger, which made the log folder and the day's file.
    EXPECT_TRUE(fs::is_regular_file(expand(c.log) + todaysLogName()));
    EXPECT_FALSE(fs::exists(expand(c.config)));
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FirstCfg, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirstCfgShared, ProgramsNamingOneBaseShareItsFoldersAndItsLogSettings) {
    const std::string base = env("TMPDIR") + "shared";
    const std::string firstCfg = "[constraints]\nlocal_data_path=" + base + "\n";
    // The settings must be in place before either probe starts, because loading the library
    // already opens the logger.
    fs::create_directories(base + "/Cfg");
    std::ofstream(base + "/Cfg/config.ini") << "[info]\nwriteLog=0\n";
    const ProbeProgram first(env("TMPDIR") + "one", "first", firstCfg.c_str());
    const ProbeProgram second(env("TMPDIR") + "two", "second", firstCfg.c_str());

    auto a = first.run();
    auto b = second.run();
    EXPECT_EQ(a["config"], base + "/Cfg/");
    // The programs differ in both folder and name, so equal paths can only come from the shared
    // base.
    EXPECT_EQ(b["config"], a["config"]);
    EXPECT_EQ(b["log"], a["log"]);
    EXPECT_FALSE(fs::exists(base + "/Log")) << "writeLog=0 in the shared config.ini";
}

// A program whose file is replaced while it runs (an upgrade, a reinstall, a rebuild) is shown by the
// system as "<path> (deleted)": its name and folders stay those it started with. The user's settings
// in its configuration folder are left as they were.
TEST_F(ProgramFolders, StayAsTheyWereWhenTheRunningProgramsFileIsReplacedOrRemoved) {
    const struct {
        const char* name;
        bool putNewFile; // a new file takes the name (an upgrade), else the file is only removed
    } cases[] = {{"Replaced", true}, {"Removed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = env("TMPDIR") + "running-" + c.name;
        const ProbeProgram probe(folder, "probe", nullptr);
        const std::string settings = env("XDG_DATA_HOME") + "/probe/Cfg/config.ini";
        fs::create_directories(fs::path(settings).parent_path());
        const std::string planted = "[save]\r\ncachePath=/home/user/Scans\r\n";
        std::ofstream(settings, std::ios::binary) << planted;

        auto values = probe.runTwice([&] {
            if (c.putNewFile) {
                // The new file is completed under another name and then renamed over the old one.
                // Writing into the file of a running program would be refused by the system, while
                // a rename leaves the process on the old, now nameless file.
                fs::copy_file(VLBASE_FOLDER_PROBE, probe.path() + ".new");
                fs::rename(probe.path() + ".new", probe.path());
            } else {
                fs::remove(probe.path());
            }
        });
        // Checks the premise first: the system must really show the marker, or the expectations
        // below would prove nothing.
        EXPECT_EQ(values["after.link"], probe.path() + " (deleted)") << "the file was replaced";
        EXPECT_EQ(values["after.name"], "probe");
        EXPECT_EQ(values["after.config"], values["config"]);
        EXPECT_EQ(values["after.config"], expand("@probe/Cfg/"));
        EXPECT_EQ(values["after.log"], expand("@probe/Log/"));
        EXPECT_EQ(values["after.module"], probe.path());
        std::ifstream kept(settings, std::ios::binary);
        // Compares every byte, line endings included, so a rewrite with the same meaning would be
        // noticed too.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), planted);
        // This folder would appear if the marker were taken as part of the program name.
        EXPECT_FALSE(fs::exists(expand("@probe (deleted)")));
    }
}

// A program whose own file name ends in " (deleted)" keeps that name while its file is there.
TEST_F(ProgramFolders, AProgramNamedWithTheMarkerKeepsItsName) {
    const ProbeProgram probe(env("TMPDIR") + "marked", "tool (deleted)", nullptr);
    // Nothing happens between the rounds. This form is used because it starts the file without a
    // shell, which could not take this name unquoted.
    auto values = probe.runTwice([] {});
    EXPECT_EQ(values["name"], "tool (deleted)");
    EXPECT_EQ(values["module"], probe.path());
}

} // namespace
