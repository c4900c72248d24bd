// The info logger of the test process: its lines under the [info] switches, its results, its folder
// and its behaviour under concurrent writers.
#include "VLBase.h"

#include "private_logger.h"
#include "text_shape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that CR LF pairs arrive unchanged. A file that cannot be opened yields an
// empty string, not an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The callers append a file name directly to the answer, so the folder has to end in a slash.
std::string folderOf(int (*query)(char*, unsigned int)) {
    char buffer[4096];
    EXPECT_EQ(query(buffer, sizeof buffer), VL_OK);
    return buffer;
}

// Builds the name from the local calendar day at the moment of the call, so a test that runs
// across midnight would look at the next day's file.
std::string todaysLogFile() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.log", &local);
    return folderOf(VLBase_GetLogFilePath) + name;
}

// Lines of the day's log file, split at CR LF; a line end other than CR LF fails the test.
std::vector<std::string> logLines() {
    // A missing log file reads as empty text, gives no lines and passes the check on the last line
    // end.
    const std::string bytes = readBytes(todaysLogFile());
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb\r\n" the search finds ends 1 and 4, start moves to 3 and then 6, and 6 equals
    // the size, so nothing is left over.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    for (const auto& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    return lines;
}

// Writes the [info] section of the program's config.ini and makes the logger read it again.
void configureLogger(const std::string& infoSection) {
    const std::string folder = folderOf(VLBase_GetConfigPath);
    fs::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the logger is enabled again.
    std::ofstream(folder + "config.ini", std::ios::binary) << "[info]\r\n" << infoSection;
    // Disabling answers VL_OK only while the logger is on, so callers must come here with it
    // enabled. A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_EQ(VLBase_DisableInfo(), VL_OK);
    ASSERT_EQ(VLBase_EnableInfo(), VL_OK);
}

class InfoLogger : public PrivateLoggerTest {};
class LogFile : public PrivateFoldersTest {};
class Console : public PrivateFoldersTest {};

// The two prefixes stand above kSwitchCases because that table joins them during start-up, and
// objects in one source file are initialised in the order of their definition.
const std::string kTime = "[####/##/##-##:##:##.###] ";
const std::string kIds = "[0x%%%%%%%%/0x%%%%%%%%] ";

// That the library opens it as it loads is seen in the probe programs of the folder tests.
TEST_F(InfoLogger, OpensTodaysLogFileInTheProgramsLogFolderOfTheDataHome) {
    EXPECT_EQ(folderOf(VLBase_GetLogFilePath), folders.dataHome() + "/vlbase_tests/Log/");
    EXPECT_TRUE(fs::is_regular_file(todaysLogFile()));
}

struct SwitchCase {
    const char* name;
    const char* info;
    int result;
    std::string lineShape; // empty: nothing written
};

// An empty section shows the defaults: time and tag on, ids off. With writeLog=0 the call still
// answers VL_OK although no line reaches the file. The mask 29 is 1+4+8+16, which lacks the error
// bit 2, so the error line is turned down with VL_FAILURE.
const SwitchCase kSwitchCases[] = {
    {"Defaults", "", VL_OK, kTime + "[ERR] text 42"},
    {"ProcessAndThreadIds", "showId=1\r\n", VL_OK, kTime + kIds + "[ERR] text 42"},
    {"NoTime", "showTime=0\r\n", VL_OK, "[ERR] text 42"},
    {"NoTag", "showType=0\r\n", VL_OK, kTime + "text 42"},
    {"MessageAlone", "showTime=0\r\nshowId=0\r\nshowType=0\r\n", VL_OK, "text 42"},
    {"IdsAlone", "showTime=0\r\nshowId=1\r\nshowType=0\r\n", VL_OK, kIds + "text 42"},
    {"NoLogFile", "writeLog=0\r\n", VL_OK, ""},
    {"MaskWithoutError", "type=29\r\n", VL_FAILURE, ""},
};

// GoogleTest picks this overload up by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoLoggerSwitches : public PrivateFoldersTestWithParam<SwitchCase> {};

TEST_P(InfoLoggerSwitches, ComposeTheLineFromTheEnabledParts) {
    const SwitchCase& c = GetParam();
    // Removed before the logger is reopened, so the line written below is the only one in the file
    // that gets counted.
    fs::remove(todaysLogFile());
    configureLogger(c.info);
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text %d", 42), c.result);
    // With nothing expected, both an absent file and an empty one are accepted.
    if (c.lineShape.empty()) {
        EXPECT_TRUE(!fs::exists(todaysLogFile()) || logLines().empty());
        return;
    }
    const auto lines = logLines();
    // Stops the test here when no line was written, since lines[0] below needs one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasShape(lines[0], c.lineShape)) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoLoggerSwitches, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InfoLogger, IdsAreProcessAndThreadInUpperCaseHex) {
    configureLogger("showTime=0\r\nshowId=1\r\nshowType=0\r\n");
    ASSERT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "ids"), VL_OK);
    char expected[64];
    // Both numbers are padded with zeros to eight digits. gettid gives the kernel's thread id,
    // which on the main thread equals the process id.
    std::snprintf(expected, sizeof expected, "[0x%08X/0x%08X] ids", static_cast<unsigned>(getpid()),
                  static_cast<unsigned>(gettid()));
    EXPECT_EQ(logLines().back(), expected);
}

// A level must be exactly one of the bits 1, 2, 4, 8 and 16; 0, the combination 3 and the bit 32
// are invalid whatever the mask says. With mask 3 the levels 1 and 2 are written, while 4 is valid
// but masked out and answers VL_FAILURE.
TEST_F(InfoLogger, LevelsAnswerByTagAndMask) {
    configureLogger("type=3\r\nshowTime=0\r\n");
    const struct {
        unsigned int level;
        int result;
        const char* line;
    } cases[] = {
        {1, VL_OK, "[FAT] m"},        {2, VL_OK, "[ERR] m"},         {4, VL_FAILURE, nullptr},
        {8, VL_FAILURE, nullptr},     {16, VL_FAILURE, nullptr},     {0, VL_INVALID_ARG, nullptr},
        {3, VL_INVALID_ARG, nullptr}, {32, VL_INVALID_ARG, nullptr},
    };
    for (const auto& c : cases) {
        // Counting before each call shows that a refused level adds no line, not merely that its
        // answer is right.
        const size_t before = logLines().size();
        EXPECT_EQ(VLBase_WriteInfo(c.level, "m"), c.result) << c.level;
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), before + (c.line ? 1 : 0)) << c.level;
        if (c.line) {
            EXPECT_EQ(lines.back(), c.line);
        }
    }
    // Without a type key the default mask lets all five levels through; the shift below walks 1,
    // 2, 4, 8, 16 in the order of the tags.
    configureLogger("showTime=0\r\n");
    const char* tags[] = {"FAT", "ERR", "WAR", "DES", "DEB"};
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(VLBase_WriteInfo(1u << i, "m"), VL_OK);
        EXPECT_EQ(logLines().back(), std::string("[") + tags[i] + "] m");
    }
}

// It is the formatted text that must not be empty: the format "%s" has two characters, yet its
// result has none.
TEST_F(InfoLogger, EmptyMessageOrNullFormatAnswersInvalid) {
    const char* empty = "";
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s", empty), VL_INVALID_ARG);
    const char* nullFormat = nullptr;
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, nullFormat), VL_INVALID_ARG);
}

// The disabled state is checked before the arguments: level 3 and an empty message answer
// VL_FAILURE here, where an enabled logger would answer VL_INVALID_ARG.
TEST_F(InfoLogger, DisableAndEnableAnswerOnceEach) {
    EXPECT_EQ(VLBase_DisableInfo(), VL_OK);
    EXPECT_EQ(VLBase_DisableInfo(), VL_FAILURE);
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "x"), VL_FAILURE);
    EXPECT_EQ(VLBase_WriteInfo(3, "x"), VL_FAILURE);
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s", ""), VL_FAILURE);
    // While disabled the log files may be moved away; enabling opens the file anew.
    fs::remove(todaysLogFile());
    EXPECT_EQ(VLBase_EnableInfo(), VL_OK);
    EXPECT_EQ(VLBase_EnableInfo(), VL_FAILURE);
    EXPECT_TRUE(fs::exists(todaysLogFile()));
    EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "back"), VL_OK);
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(InfoLogger, LongMessageIsCutAfter1023Bytes) {
    // With time and tag off the line is the message alone, so the 1023 bytes are measured on the
    // message itself.
    configureLogger("showTime=0\r\nshowType=0\r\n");
    const std::string message(1500, 'm');
    ASSERT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "%s", message.c_str()), VL_OK);
    EXPECT_EQ(logLines().back(), std::string(1023, 'm'));
}

TEST_F(InfoLogger, CreateDirFailureIsLoggedAtErrorLevel) {
    // A plain file stands where the path needs a folder, so creating "sub" below it fails for root
    // as well. TMPDIR is joined without a separator and therefore has to end in a slash.
    const std::string blocker = std::string(std::getenv("TMPDIR")) + "blocker";
    std::ofstream(blocker) << "file";
    const std::string path = blocker + "/sub";
    EXPECT_EQ(VLBase_CreateDir(path.c_str()), VL_ACCESS_DENIED);
    EXPECT_NE(logLines().back().find("[ERR] VLBase_CreateDir: mkdir fail, " + path + " errno="),
              std::string::npos);
}

TEST_F(InfoLogger, EightThreadsWriteOnlyWholeLines) {
    configureLogger("showTime=0\r\nshowType=0\r\n");
    // Empties the file while the logger keeps it open. A writer that held on to its own non-zero
    // offset would leave a gap of zero bytes in front of its next line.
    fs::resize_file(todaysLogFile(), 0);
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Each thread fills its lines with its own letter, 'a' for thread 0 up to 'h' for
                // thread 7, so a line mixed from two writers matches no expected text.
                VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "writer %d line %d %s", t, i,
                                 std::string(200, 'a' + t).c_str());
            }
        });
    }
    for (auto& w : writers)
        w.join();
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            expected.insert("writer " + std::to_string(t) + " line " + std::to_string(i) + " " +
                            std::string(200, static_cast<char>('a' + t)));
        }
    }
    const auto lines = logLines();
    // The set comparison below would hide a line written twice; the count of 8 * 300 = 2400 lines
    // rules that out.
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

TEST_F(InfoLogger, DisablingWhileOthersWriteNeverBreaksALine) {
    configureLogger("showTime=0\r\nshowType=0\r\n");
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            // The answers are ignored because writes that fall between a disable and an enable are
            // refused.
            while (!stop)
                VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "%s", std::string(100, 'w').c_str());
        });
    }
    // Each round ends with the enable, so the logger is on again when the loop is done.
    for (int i = 0; i < 200; ++i) {
        VLBase_DisableInfo();
        VLBase_EnableInfo();
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    // How many lines get through depends on timing, so only the content of each line is checked,
    // not their number.
    for (const auto& line : logLines()) {
        EXPECT_EQ(line, std::string(100, 'w'));
    }
}

TEST_F(LogFile, AppendsLinesWithCrLfAndReportsItsSize) {
    const std::string path = std::string(std::getenv("TMPDIR")) + "own.log";
    std::ofstream(path, std::ios::binary) << "old\r\n";
    VLLog log = nullptr;
    ASSERT_EQ(VLBase_OpenLog(path.c_str(), &log), VL_OK);
    EXPECT_EQ(VLBase_WriteLog(log, "abc"), VL_OK);
    EXPECT_EQ(VLBase_WriteLog(log, ""), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_WriteLog(log, nullptr), VL_INVALID_ARG);
    int64_t size = -1;
    EXPECT_EQ(VLBase_GetLogFileSize(log, &size), VL_OK);
    // Five bytes of "old\r\n" plus five of "abc\r\n"; the two refused writes add nothing.
    EXPECT_EQ(size, 10);
    EXPECT_EQ(VLBase_CloseLog(log), VL_OK);
    EXPECT_EQ(readBytes(path), "old\r\nabc\r\n");
}

TEST_F(LogFile, OpenInMissingFolderAnswersAccessDenied) {
    VLLog log = nullptr;
    const std::string path = std::string(std::getenv("TMPDIR")) + "absent/x.log";
    EXPECT_EQ(VLBase_OpenLog(path.c_str(), &log), VL_ACCESS_DENIED);
    // A failed open leaves the caller's handle null.
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(VLBase_OpenLog(nullptr, &log), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_CloseLog(nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetLogFileSize(nullptr, nullptr), VL_INVALID_ARG);
}

// Runs the body with standard output sent to a file and answers what was written there.
template <class Body>
std::string capturedStandardOutput(Body body) {
    const std::string path = std::string(std::getenv("TMPDIR")) + "stdout.txt";
    // Text still buffered from earlier output must leave before the switch, or it would end up in
    // the capture.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    FILE* capture = std::fopen(path.c_str(), "wb");
    // Redirecting the descriptor, not the stream, catches output made through stdio as well as
    // direct writes to it.
    dup2(fileno(capture), STDOUT_FILENO);
    body();
    // Flushes what the body printed while the descriptor still points at the file; after the
    // restore it would go to the real output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(capture);
    return readBytes(path);
}

TEST_F(Console, WritesTextWithCrLf) {
    VLConsole console = nullptr;
    ASSERT_EQ(VLBase_OpenConsole(&console), VL_OK);
    // A failed expectation inside the body is reported on standard output too, so its message
    // would also appear in the captured text.
    const std::string out = capturedStandardOutput([&] {
        EXPECT_EQ(VLBase_WriteConsole(console, "hello"), VL_OK);
        EXPECT_EQ(VLBase_WriteConsole(console, ""), VL_INVALID_ARG);
    });
    EXPECT_EQ(out, "hello\r\n");
    EXPECT_EQ(VLBase_CloseConsole(console), VL_OK);
    EXPECT_EQ(VLBase_CloseConsole(nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_OpenConsole(nullptr), VL_INVALID_ARG);
}

TEST_F(InfoLogger, ConsoleSwitchSendsLinesToStandardOutputToo) {
    const std::string out = capturedStandardOutput([] {
        // Configured inside the capture, so anything printed while the logger is switched off and
        // on would break the exact comparison below.
        configureLogger("writeConsole=1\r\nshowTime=0\r\n");
        EXPECT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "both"), VL_OK);
    });
    EXPECT_EQ(out, "[WAR] both\r\n");
    EXPECT_EQ(logLines().back(), "[WAR] both");
}

} // namespace
