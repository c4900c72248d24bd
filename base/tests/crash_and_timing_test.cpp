// Libraries loaded at run time, the crash hook (exercised in child processes) and the clocks.
#include "VLBase.h"

#include "private_logger.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing marker or report fails the
// comparison with the expected text.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The name is appended as it is, so TMPDIR must be set and end in a slash.
std::string tmp(const std::string& name) {
    return std::string(std::getenv("TMPDIR")) + name;
}

const std::string kLibrary = std::string(VL_PROGRAM_DIR) + "/libVLBase.so";

// The library's tests read its log; the crash tests write their files in the temporary folder.
class DynamicLibrary : public PrivateLoggerTest {};
class CrashHook : public PrivateFoldersTest {};

// Joins every file in the log folder, so the tests need not know a log file's name. The order of
// the files is unspecified: search for single entries, not for a sequence across files.
std::string allLogText() {
    char folder[4096];
    EXPECT_EQ(VLBase_GetLogFilePath(folder, sizeof folder), VL_OK);
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder))
        text += readBytes(entry.path());
    return text;
}

TEST_F(DynamicLibrary, LoadsALibraryAndFindsItsExportsByName) {
    VLDll dll = nullptr;
    ASSERT_EQ(VLBase_CreateDll(kLibrary.c_str(), &dll), VL_OK);
    void* proc = nullptr;
    EXPECT_EQ(VLBase_GetDllProcAddress(dll, "VLBase_GetUuid", &proc), VL_OK);
    // The program is linked to the same library, and loading a library that is already loaded
    // yields the existing copy. The address found by name must therefore equal the linked one.
    EXPECT_EQ(proc, reinterpret_cast<void*>(&VLBase_GetUuid));
    // Any non-null value will do: the null check after the failed lookup then proves that the call
    // cleared the pointer.
    proc = &dll;
    EXPECT_EQ(VLBase_GetDllProcAddress(dll, "VLBase_NoSuchExport", &proc), VL_FAILURE);
    EXPECT_EQ(proc, nullptr);
    proc = &dll;
    // The address 42 holds no readable text. The call must answer failure without reading a name
    // there, which would crash the test.
    EXPECT_EQ(VLBase_GetDllProcAddress(dll, reinterpret_cast<const char*>(uintptr_t{42}), &proc), VL_FAILURE);
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(VLBase_DestroyDll(dll), VL_OK);
}

TEST_F(DynamicLibrary, MissingLibraryAnswersLoadFailedAndLogsThePath) {
    const std::string path = tmp("absent/libnothing.so");
    // A marker value that is never used as a handle; it shows below that a failed load leaves the
    // output untouched.
    VLDll dll = reinterpret_cast<VLDll>(uintptr_t{1});
    EXPECT_EQ(VLBase_CreateDll(path.c_str(), &dll), VL_LIBRARY_LOAD_FAILED);
    EXPECT_EQ(dll, reinterpret_cast<VLDll>(uintptr_t{1}));
    EXPECT_NE(allLogText().find("[ERR] VLBase_CreateDll: dlopen fail, " + path), std::string::npos);
}

TEST_F(DynamicLibrary, NullArgumentsAnswerInvalid) {
    VLDll dll = nullptr;
    void* proc = nullptr;
    EXPECT_EQ(VLBase_CreateDll(nullptr, &dll), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_CreateDll(kLibrary.c_str(), nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_DestroyDll(nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetDllProcAddress(nullptr, "x", &proc), VL_INVALID_ARG);
}

// Equal ticks give exactly 0, and an end before the start is refused rather than counted as
// negative.
TEST(Timing, IntervalIsCountedFromStartToEnd) {
    double seconds = -1;
    EXPECT_EQ(VLBase_GetIntervalSeconds(5, 5, &seconds), VL_OK);
    EXPECT_EQ(seconds, 0.0);
    EXPECT_EQ(VLBase_GetIntervalSeconds(5, 4, &seconds), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetIntervalSeconds(0, 1, nullptr), VL_INVALID_ARG);

    uint64_t start = 0, end = 0;
    ASSERT_EQ(VLBase_GetTickCount(&start), VL_OK);
    // Sleeps for at least 20 ms, hence the lower bound below. There is no upper bound, since a
    // busy machine may wake the thread much later.
    usleep(20000);
    ASSERT_EQ(VLBase_GetTickCount(&end), VL_OK);
    ASSERT_EQ(VLBase_GetIntervalSeconds(start, end, &seconds), VL_OK);
    EXPECT_GE(seconds, 0.02);
    EXPECT_EQ(VLBase_GetTickCount(nullptr), VL_INVALID_ARG);
}

TEST(Timing, LocalTimeHasDayOfMonthBeforeDayOfWeek) {
    VLTimeInfo info{};
    tm local{};
    // The same clock as the function's: time() reads a coarse clock that may still show the second
    // before.
    const auto seconds = [] {
        timeval now{};
        gettimeofday(&now, nullptr);
        return now.tv_sec;
    };
    for (;;) {
        const time_t before = seconds();
        ASSERT_EQ(VLBase_GetLocalTime(&info), VL_OK);
        // The second read before the call equals the one read after it, so info must describe that
        // same second and can be compared field by field.
        if (seconds() != before) continue; // a second boundary passed: ask again
        localtime_r(&before, &local);
        break;
    }
    EXPECT_EQ(info.year, local.tm_year + 1900);
    EXPECT_EQ(info.month, local.tm_mon + 1);
    EXPECT_EQ(info.day, local.tm_mday);
    EXPECT_EQ(info.dayOfWeek, local.tm_wday);
    EXPECT_EQ(info.hour, local.tm_hour);
    EXPECT_EQ(info.minute, local.tm_min);
    EXPECT_EQ(info.second, local.tm_sec);
    EXPECT_LT(info.milliseconds, 1000);
    EXPECT_EQ(VLBase_GetLocalTime(nullptr), VL_INVALID_ARG);
}

// The test calls the function directly, not from a crash function, so it has no crash to describe
// and must fail without creating the file.
TEST_F(CrashHook, OutsideACrashNoCrashFileIsMade) {
    const std::string path = tmp("outside.crash");
    EXPECT_EQ(VLBase_MakeCrashFile(path.c_str()), VL_FAILURE);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(VLBase_RegisterCrashFunc(nullptr, nullptr), VL_INVALID_ARG);
}

// What the crash function of a child process does, and where it reports.
struct CrashPlan {
    // Path that onCrash hands to VLBase_MakeCrashFile. The strings are built before the crash, so
    // the handler only reads them.
    std::string crashFile;
    // File that receives one line per call of onCrash; the parent process reads it afterwards.
    std::string marker;
    // First word of the line; tells two registered plans apart.
    const char* tag = "called";
    // Makes onCrash wait forever, before it writes anything.
    bool hang = false;
    // Delay before the crash file is made, which leaves time for a second thread to crash.
    unsigned int waitMicroseconds = 0;
};

// Appends the texts as one line to the marker file. It runs inside the signal handler, so it keeps
// to async-signal-safe calls: no allocation, no stdio.
void appendMarker(const char* marker, std::initializer_list<const char*> texts) {
    // Appending keeps earlier lines, so a crash function that ran twice leaves two lines and fails
    // the exact comparison in the tests.
    int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    for (const char* text : texts)
        (void)!write(fd, text, std::strlen(text));
    close(fd);
}

// Runs in the crashing child, where a test expectation would not reach the parent. What it sees
// goes into the marker file instead.
void onCrash(void* address, void* param) {
    const auto* plan = static_cast<const CrashPlan*>(param);
    // pause returns after a handled signal, so the loop is needed to hang for good.
    if (plan->hang) {
        for (;;)
            pause();
    }
    usleep(plan->waitMicroseconds);
    const int made = VLBase_MakeCrashFile(plan->crashFile.c_str());
    // Turns the result code into one character without formatting calls: 4 becomes "4", and a code
    // outside 0 to 9 becomes "?".
    char madeText[] = "0";
    if (made >= 0 && made <= 9)
        madeText[0] = static_cast<char>('0' + made);
    else
        madeText[0] = '?';
    appendMarker(plan->marker.c_str(),
                 {plan->tag, " address=", address ? "set" : "null", " made=", madeText, "\n"});
}

// Volatile, so the compiler cannot treat the recursion in overflowStack as endless and reshape it.
volatile bool neverTrue = false;

// Each call uses more than 4096 bytes of stack, so 8 MiB would be gone before 2048 calls. Reading
// frame[1] after the recursive call keeps the frame in use and prevents a tail call that would
// reuse it.
int overflowStack(volatile char* previous) {
    volatile char frame[4096];
    frame[0] = previous ? previous[0] : 0;
    if (neverTrue) return frame[0];
    return overflowStack(frame) + frame[1];
}

// The crashes must reach the crash handler as signals: the undefined-behaviour sanitizer would stop
// the program at the faulting line first.
__attribute__((no_sanitize("undefined"))) void writeThroughNull() {
    // Volatile access keeps the compiler from dropping the store, which has no other visible
    // effect.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((no_sanitize("undefined"))) void divideByZero() {
    // Volatile operands force the division to happen at run time. Integer division by zero raises
    // SIGFPE on x86, which the DivideByZero case expects.
    volatile int zero = 0;
    volatile int dividend = 7;
    volatile int result = dividend / zero;
    (void)result;
}

// Waits until both threads have arrived, so that their crashes fall as close together as possible.
// The signature is the one pthread_create requires.
void* crashOnThread(void* barrier) {
    pthread_barrier_wait(static_cast<pthread_barrier_t*>(barrier));
    writeThroughNull();
    return nullptr;
}

// The barrier counts two: the new thread and the calling one, which crashes through the same
// function. It is static, so it does not depend on this function's stack frame.
void twoThreadsCrashAtOnce() {
    static pthread_barrier_t barrier;
    pthread_barrier_init(&barrier, nullptr, 2);
    pthread_t other;
    pthread_create(&other, nullptr, crashOnThread, &barrier);
    crashOnThread(&barrier);
}

// Runs the body in a child process with the crash function registered; answers the child's wait
// status, or -1 when it did not end within the limit (it is killed then).
int statusOfCrashingChild(CrashPlan& plan, void (*crash)(), const char* callbackSeconds = nullptr) {
    // The child gets a copy of the parent's memory, so the plan's address is valid there, but
    // nothing it changes comes back. Results travel through files and the wait status.
    pid_t child = fork();
    if (child == 0) {
        // The crashes are intended, so no core files should be left behind.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Set in the child, before registration, so the parent and the later tests keep their
        // environment.
        if (callbackSeconds) setenv("VLBASE_CRASH_CALLBACK_SECONDS", callbackSeconds, 1);
        VLBase_RegisterCrashFunc(onCrash, &plan);
        crash();
        // Reached only when crash() returns. The child then exits normally and fails the
        // WIFSIGNALED checks, and _exit keeps it from running the rest of the test program.
        _exit(0);
    }
    // 3000 rounds of 10 ms make a limit of about 30 seconds. WNOHANG lets the loop poll instead of
    // blocking on a child that hangs.
    for (int waited = 0; waited < 3000; ++waited) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return status;
        usleep(10000);
    }
    kill(child, SIGKILL);
    // Collects the killed child, so that no zombie process remains.
    waitpid(child, nullptr, 0);
    return -1;
}

struct CrashCase {
    const char* name;
    void (*crash)();
    // Signal that must end the child once the crash function has run.
    int signal;
};

// The lambdas capture nothing, so they convert to plain function pointers. BusError raises its
// signal directly instead of provoking a faulty access.
const CrashCase kCrashCases[] = {
    {"WriteThroughNull", writeThroughNull, SIGSEGV},
    {"StackOverflow", [] { overflowStack(nullptr); }, SIGSEGV},
    {"Abort", [] { std::abort(); }, SIGABRT},
    {"DivideByZero", divideByZero, SIGFPE},
    {"Trap", [] { __builtin_trap(); }, SIGILL},
    {"BusError", [] { raise(SIGBUS); }, SIGBUS},
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct. It has to stay in the namespace of CrashCase.
void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashInChild : public PrivateFoldersTestWithParam<CrashCase> {};

TEST_P(CrashInChild, RunsTheCrashFunctionWhichWritesTheCrashFileThenEndsWithTheSignal) {
    const CrashCase& c = GetParam();
    CrashPlan plan;
    plan.crashFile = tmp("crash.dmp");
    plan.marker = tmp("marker");
    const int status = statusOfCrashingChild(plan, c.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    // The exact text proves three things: the function ran once, it got an address, and the crash
    // file was made with result 0.
    EXPECT_EQ(readBytes(plan.marker), "called address=set made=0\n");
    const std::string report = readBytes(plan.crashFile);
    // The number comes from the platform's signal table; on Linux a SIGSEGV report holds "signal:
    // 11 SIG".
    EXPECT_NE(report.find("signal: " + std::to_string(c.signal) + " SIG"), std::string::npos) << report;
    EXPECT_NE(report.find("\nregisters:\n"), std::string::npos);
    EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos);
    EXPECT_NE(report.find("vlbase_tests"), std::string::npos) << "memory map names the program";
    // No temporary file may be left beside the finished report.
    EXPECT_FALSE(fs::exists(plan.crashFile + ".tmp"));
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CrashInChild, ::testing::ValuesIn(kCrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder "absent" is never created. The crash function must get result 4 and still return,
// after which the child ends with its original signal.
TEST_F(CrashHook, CrashFileInMissingFolderAnswersAccessDenied) {
    CrashPlan plan;
    plan.crashFile = tmp("absent/crash.dmp");
    plan.marker = tmp("marker");
    const int status = statusOfCrashingChild(plan, writeThroughNull);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    EXPECT_EQ(readBytes(plan.marker), "called address=set made=4\n");
}

TEST_F(CrashHook, CrashFileThatCannotBeWrittenWholeAnswersFailureAndLeavesNoFile) {
    CrashPlan plan;
    plan.crashFile = tmp("crash.dmp");
    plan.marker = tmp("marker");
    const int status = statusOfCrashingChild(plan, [] {
        // Exceeding the file size limit sends SIGXFSZ, which would end the child by itself. When
        // it is ignored, the write fails with an error that the library has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit of 64 bytes applies to each file: the report does not fit, but the 26-byte
        // marker line does, so the result can still be read.
        rlimit tiny{64, 64};
        setrlimit(RLIMIT_FSIZE, &tiny);
        writeThroughNull();
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    EXPECT_EQ(readBytes(plan.marker), "called address=set made=1\n");
    EXPECT_FALSE(fs::exists(plan.crashFile));
    EXPECT_FALSE(fs::exists(plan.crashFile + ".tmp"));
}

TEST_F(CrashHook, SecondRegistrationReplacesTheFirst) {
    CrashPlan first, second;
    // Both plans share the files, so a call of the first function would add a line of its own and
    // break the comparison.
    first.marker = second.marker = tmp("marker");
    first.crashFile = second.crashFile = tmp("crash.dmp");
    first.tag = "first";
    second.tag = "second";
    // Forks here because statusOfCrashingChild registers only one plan. The waitpid below blocks
    // without a time limit.
    pid_t child = fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        VLBase_RegisterCrashFunc(onCrash, &first);
        VLBase_RegisterCrashFunc(onCrash, &second);
        writeThroughNull();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readBytes(second.marker), "second address=set made=0\n");
}

TEST_F(CrashHook, TwoCrashingThreadsMakeOneCrashFile) {
    CrashPlan plan;
    plan.crashFile = tmp("crash.dmp");
    plan.marker = tmp("marker");
    // The first crash stays in its function for 300 ms while the second thread crashes too. A
    // single marker line then shows that the function ran for one of them only.
    plan.waitMicroseconds = 300000; // the other thread crashes meanwhile
    const int status = statusOfCrashingChild(plan, twoThreadsCrashAtOnce);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    EXPECT_EQ(readBytes(plan.marker), "called address=set made=0\n");
}

TEST_F(CrashHook, HangingCrashFunctionCannotKeepTheProcessAlive) {
    CrashPlan plan;
    plan.crashFile = tmp("crash.dmp");
    plan.marker = tmp("marker");
    // The function never returns or writes the marker, so the wait status is the only evidence
    // here.
    plan.hang = true;
    // The "1" goes into VLBASE_CRASH_CALLBACK_SECONDS and lets the test finish well before the
    // 30-second limit of the wait loop.
    const int status = statusOfCrashingChild(plan, writeThroughNull, "1");
    ASSERT_NE(status, -1) << "the child was still running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
}

} // namespace
