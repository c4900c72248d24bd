// Starting child programs: what they inherit, how they end, and that a stop ends even a child that
// ignores the polite request.
#include "child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The program every successful start in these tests runs; the argument after it picks what the
// child does.
const std::string Helper = CHILD_HELPER;

// Both ends of a pipe, closed on scope exit.
struct Pipe {
    // -1 marks an end that is closed already, so either close function may be called again, and
    // the destructor never closes a number the system has since given to something else.
    int read = -1;
    int write = -1;
    // By default both ends close on exec, so a child holds an end only if it was handed over.
    // Passing 0 makes a pipe that a child would inherit unless the start prevents it.
    explicit Pipe(int flags = O_CLOEXEC) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, flags), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    // Call this after the start and before readAll: while the host still holds its own write end,
    // the pipe never reports its end and the read would block forever.
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Everything until the end of the pipe (all writers gone).
std::string readAll(int descriptor) {
    std::string text;
    char buffer[512];
    // Zero means that the last writer has closed. An interrupted read is tried again; another
    // error returns what has arrived so far.
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// One line, waiting for it at most 20 s (a child that never speaks fails the test, not hangs it).
std::string readLine(int descriptor) {
    std::string line;
    for (;;) {
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) return line + "<no answer>";
        char c = 0;
        // Reading one byte at a time takes nothing beyond the newline, so a later call begins at
        // the next line. If the pipe ends first, the part read so far is returned.
        if (::read(descriptor, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

// A set, because the child lists its descriptors in whatever order the folder gives them:
// "2\n0\n1\n" becomes {0, 1, 2}.
std::set<int> numbers(const std::string& lines) {
    std::set<int> result;
    std::istringstream in(lines);
    for (int number; in >> number;)
        result.insert(number);
    return result;
}

// Whether the process is gone (or only a zombie of someone else's), waiting at most 20 s for it.
bool gone(pid_t pid) {
    // 2000 rounds of 10 ms make the 20 s.
    for (int i = 0; i < 2000; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line reads like "42 (name) S 1 ...", and the name may itself hold spaces or
        // brackets. The state letter is therefore found two characters after the last ')', and Z
        // there counts as gone.
        const size_t close = text.rfind(')');
        if (!stat || close == std::string::npos || text.compare(close + 2, 1, "Z") == 0) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ChildProcess, TheChildHasTheStandardStreamsAndExactlyTheDescriptorsHandedToIt) {
    // Descriptors the host opened without close-on-exec, as a library might.
    Pipe leaked(0);
    const int leakedFile = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leakedFile, 0);
    // Its ends close on exec, so the write end shows up in the child only under the numbers it is
    // handed to.
    Pipe extra;
    struct Case {
        const char* name;
        std::vector<int> handedNumbers; // numbers the extra pipe's write end gets in the child
        std::set<int> expected;
    };
    const Case cases[] = {
        {"nothing handed over", {}, {0, 1, 2}},
        {"one above the standard streams", {3}, {0, 1, 2, 3}},
        {"numbers with a gap", {5}, {0, 1, 2, 5}},
        {"one handed twice", {4, 7}, {0, 1, 2, 4, 7}},
    };
    for (const Case& c : cases) {
        Pipe out;
        vl::ChildOptions options;
        options.arguments = {Helper, "fds"};
        // Each pair is the host's descriptor, then the number it gets in the child. Only number 1
        // is handed over here; 0 and 2 are still expected, since the child keeps its standard
        // streams.
        options.handOver = {{out.write, STDOUT_FILENO}};
        for (int number : c.handedNumbers)
            options.handOver.emplace_back(extra.write, number);
        vl::ChildProcess child = vl::ChildProcess::start(options);
        ASSERT_TRUE(child.started()) << c.name << ": " << std::strerror(child.error());
        out.closeWrite();
        EXPECT_EQ(numbers(readAll(out.read)), c.expected) << c.name;
        EXPECT_TRUE(child.wait().succeeded()) << c.name;
    }
    ::close(leakedFile);
}

TEST(ChildProcess, EachHandedDescriptorLandsOnItsOwnNumberEvenWhenTheyCross) {
    // The host's two write ends handed over crosswise: each must reach the number asked for, not
    // be overwritten by the other on the way.
    Pipe first;
    Pipe second;
    const int a = first.write;
    const int b = second.write;
    vl::ChildOptions options;
    options.arguments = {Helper, "tell", std::to_string(a), std::to_string(b)};
    // With a = 5 and b = 7, copying 5 onto 7 and then 7 onto 5 would leave both numbers on the
    // first pipe. Done rightly, the child's 7 is the host's 5, so "7" arrives in the first pipe
    // and "5" in the second.
    options.handOver = {{a, b}, {b, a}};
    vl::ChildProcess child = vl::ChildProcess::start(options);
    ASSERT_TRUE(child.started()) << std::strerror(child.error());
    first.closeWrite();
    second.closeWrite();
    // Waiting before reading cannot block here: each line is a few bytes and fits in the pipe's
    // buffer.
    EXPECT_TRUE(child.wait().succeeded());
    EXPECT_EQ(readAll(first.read), std::to_string(b) + "\n") << "the child's number b is the host's a";
    EXPECT_EQ(readAll(second.read), std::to_string(a) + "\n");
}

TEST(ChildProcess, InputFromNothingAndTheWorkingFolderAsAsked) {
    Pipe out;
    vl::ChildOptions options;
    options.arguments = {Helper, "read"};
    options.nullInput = true;
    options.handOver = {{out.write, STDOUT_FILENO}};
    vl::ChildProcess reader = vl::ChildProcess::start(options);
    ASSERT_TRUE(reader.started());
    out.closeWrite();
    EXPECT_EQ(readAll(out.read), "") << "standard input is /dev/null: the child reads its end at once";
    EXPECT_TRUE(reader.wait().succeeded());

    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp");
    Pipe where;
    // The same options serve again, with the null input still set; the output needs a new pipe
    // because the first one's write end is closed.
    options.arguments = {Helper, "cwd"};
    options.workingFolder = folder;
    options.handOver = {{where.write, STDOUT_FILENO}};
    vl::ChildProcess child = vl::ChildProcess::start(options);
    ASSERT_TRUE(child.started());
    where.closeWrite();
    // The child reports its folder with links resolved, so the expected path has to be resolved
    // too, or a temporary folder reached through a link would fail the comparison.
    char* real = ::realpath(folder.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(readAll(where.read), std::string(real) + "\n");
    std::free(real);
    EXPECT_TRUE(child.wait().succeeded());
}

TEST(ChildProcess, TheEndIsReadAndAFailedStartSaysWhy) {
    // A file that exists but may not be run.
    const char* tmp = std::getenv("TMPDIR");
    const std::string plain = std::string(tmp && *tmp ? tmp : "/tmp") + "/not-a-program";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the start tries to run it.
    std::ofstream(plain) << "text\n";
    ::chmod(plain.c_str(), 0644);
    struct Case {
        std::vector<std::string> arguments;
        bool started;
        int error;
        // Tells how to read the code: an exit code after Exited, a signal number after Signalled.
        // Cases that fail to start leave both unchecked.
        vl::ChildEnd::How how;
        int code;
    };
    const Case cases[] = {
        {{Helper, "exit", "0"}, true, 0, vl::ChildEnd::How::Exited, 0},
        {{Helper, "exit", "3"}, true, 0, vl::ChildEnd::How::Exited, 3},
        {{Helper, "raise", std::to_string(SIGABRT)}, true, 0, vl::ChildEnd::How::Signalled, SIGABRT},
        {{"/nonexistent/folder/program"}, false, ENOENT, {}, 0},
        {{"no-such-program-on-the-path"}, false, ENOENT, {}, 0},
        {{plain}, false, EACCES, {}, 0},
        {{}, false, EINVAL, {}, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.empty() ? "(nothing)" : c.arguments.back();
        vl::ChildOptions options;
        options.arguments = c.arguments;
        vl::ChildProcess child = vl::ChildProcess::start(options);
        ASSERT_EQ(child.started(), c.started) << name;
        if (!c.started) {
            EXPECT_EQ(child.error(), c.error) << name;
            continue;
        }
        const vl::ChildEnd end = child.wait();
        EXPECT_EQ(end.how, c.how) << name;
        EXPECT_EQ(end.code, c.code) << name;
        // The system hands out a child's end only once, so the second answer must come from what
        // the object kept.
        EXPECT_EQ(child.wait().code, c.code) << name << ": read twice, the same end";
        // Once reaped, the pid may belong to an unrelated process, which a signal would hit.
        EXPECT_FALSE(child.signal(SIGTERM)) << name << ": a reaped child is not signalled";
    }
}

TEST(ChildProcess, AStopEndsAPoliteChildAndKillsOneThatIgnoresIt) {
    struct Case {
        const char* mode;
        int endedBy;
    };
    const Case cases[] = {{"sleep", SIGTERM}, {"stubborn", SIGKILL}};
    for (const Case& c : cases) {
        Pipe out;
        vl::ChildOptions options;
        options.arguments = {Helper, c.mode};
        options.handOver = {{out.write, STDOUT_FILENO}};
        vl::ChildProcess child = vl::ChildProcess::start(options);
        ASSERT_TRUE(child.started()) << c.mode;
        // The stubborn child says "ready" only after it has begun to ignore SIGTERM. Stopping it
        // earlier could end it by SIGTERM, and the expected SIGKILL would not be seen.
        ASSERT_EQ(readLine(out.read), "ready") << c.mode;
        EXPECT_FALSE(child.wait(20ms)) << c.mode << ": a bounded wait returns while the child runs";
        const vl::ChildEnd end = child.stop(200ms);
        EXPECT_EQ(end.how, vl::ChildEnd::How::Signalled) << c.mode;
        EXPECT_EQ(end.code, c.endedBy) << c.mode;
    }
}

TEST(ChildProcess, AStopReachesWhatAChildOfItsOwnSessionStarted) {
    Pipe out;
    vl::ChildOptions options;
    options.arguments = {Helper, "family"};
    // The grandchild starts without a session of its own, so it stays in the group this child
    // leads, and a signal to that group reaches both.
    options.ownSession = true;
    options.handOver = {{out.write, STDOUT_FILENO}};
    vl::ChildProcess child = vl::ChildProcess::start(options);
    ASSERT_TRUE(child.started());
    const pid_t grandchild = std::atoi(readLine(out.read).c_str());
    // A silent helper gives "<no answer>", which atoi turns into 0. Without this check gone(0)
    // would find no such process and the test would pass wrongly.
    ASSERT_GT(grandchild, 0);
    child.stop(200ms);
    // The grandchild is not ours to wait for, so its end is looked up in /proc instead.
    EXPECT_TRUE(gone(grandchild)) << "the grandchild that ignores SIGTERM was killed with its group";
}

TEST(ChildProcess, AChildStillRunningIsStoppedWhenItsObjectGoes) {
    Pipe out;
    // Kept outside the block, to ask about the process after its object is destroyed.
    pid_t pid = -1;
    {
        vl::ChildOptions options;
        options.arguments = {Helper, "stubborn"};
        options.handOver = {{out.write, STDOUT_FILENO}};
        vl::ChildProcess child = vl::ChildProcess::start(options);
        ASSERT_TRUE(child.started());
        ASSERT_EQ(readLine(out.read), "ready");
        pid = child.pid();
    }
    errno = 0;
    // WNOHANG would give 0 for a child still running and the pid for a zombie; -1 with ECHILD
    // means that neither is left.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "reaped: no zombie of ours is left";
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, AChildThatEndsWithItsHostEndsWhenTheHostIsKilled) {
    Pipe out;
    vl::ChildOptions options;
    options.arguments = {Helper, "host"};
    options.handOver = {{out.write, STDOUT_FILENO}};
    vl::ChildProcess host = vl::ChildProcess::start(options);
    ASSERT_TRUE(host.started());
    const pid_t child = std::atoi(readLine(out.read).c_str());
    ASSERT_GT(child, 0);
    // SIGKILL leaves the helper no chance to run its destructors, so its child can end only
    // through the endWithHost option.
    host.signal(SIGKILL);
    EXPECT_EQ(host.wait().code, SIGKILL);
    EXPECT_TRUE(gone(child)) << "the host's child outlived it";
}

TEST(ChildProcess, ADetachedStartIsNoChildOfOursAndLeadsNoTerminal) {
    Pipe leaked(0);
    Pipe out;
    vl::ChildOptions options;
    options.arguments = {Helper, "session"};
    options.handOver = {{out.write, STDOUT_FILENO}};
    const pid_t pid = vl::startDetached(options);
    // A failed start returns the negated error number, hence the sign change for the message.
    ASSERT_GT(pid, 0) << std::strerror(-pid);
    out.closeWrite();
    std::istringstream said(readAll(out.read));
    pid_t self = 0, parent = 0, session = 0, group = 0;
    // The order in which the helper's "session" mode writes them.
    said >> self >> parent >> session >> group;
    // The number returned is that of the program itself, not of a process in between that started
    // it.
    EXPECT_EQ(self, pid);
    EXPECT_NE(parent, ::getpid()) << "left to init, not our child";
    EXPECT_NE(session, ::getsid(0)) << "a session of its own";
    EXPECT_NE(session, self) << "not a session leader: it can never take a terminal";
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // Its descriptors too are only those handed over.
    Pipe fds;
    options.arguments = {Helper, "fds"};
    options.handOver = {{fds.write, STDOUT_FILENO}};
    ASSERT_GT(vl::startDetached(options), 0);
    // A detached program has no object to wait on; the end of this pipe is what shows that its
    // list is complete.
    fds.closeWrite();
    // The brackets around the set keep the macro from taking its commas as separators between
    // arguments.
    EXPECT_EQ(numbers(readAll(fds.read)), (std::set<int>{0, 1, 2}));

    // Even detached, a program that cannot be run is reported to the caller.
    options.arguments = {"/nonexistent/program"};
    EXPECT_EQ(vl::startDetached(options), -ENOENT);
}

} // namespace
