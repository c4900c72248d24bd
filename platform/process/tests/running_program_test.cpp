// The running program's name and path while its file is there, after it was replaced or removed, and
// when its own name ends as the kernel's mark of a replaced file does.
#include "child_process.h"
#include "running_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string Helper = CHILD_HELPER;

// Copies the helper program to `path`, executable.
bool copyHelper(const std::string& path) {
    std::ifstream in(Helper, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    return in && out && ::chmod(path.c_str(), 0755) == 0;
}

// One line from the descriptor, waiting at most 20 s.
std::string readLine(int descriptor) {
    std::string line;
    for (;;) {
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) return line + "<no answer>";
        char c = 0;
        if (::read(descriptor, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

TEST(RunningProgram, NameAndPathAreThoseItStartedWithWhateverBecameOfItsFile) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/"; // as the link names it: one separator
    struct Case {
        const char* name; // of the program's file
        const char* then; // what happens to the file while it runs: "keep", "replace", "remove"
    };
    const Case cases[] = {
        {"scan host", "keep"},
        {"scan host", "replace"}, // an upgrade or a rebuild writes a new file over it
        {"scan host", "remove"},
        {"tool (deleted)", "keep"}, // its own name ends that way
        {"tool (deleted)", "replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.then);
        const std::string program = folder + c.name;
        ASSERT_TRUE(copyHelper(program));
        int input[2];
        int output[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        vl::ChildOptions options;
        options.arguments = {program, "name"};
        options.handOver = {{input[0], STDIN_FILENO}, {output[1], STDOUT_FILENO}};
        vl::ChildProcess child = vl::ChildProcess::start(options);
        ::close(input[0]);
        ::close(output[1]);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(readLine(output[0]), "ready");
        const std::string then = c.then;
        if (then == "replace") {
            ASSERT_TRUE(copyHelper(folder + "new copy"));
            ASSERT_EQ(std::rename((folder + "new copy").c_str(), program.c_str()), 0);
        } else if (then == "remove") {
            ASSERT_EQ(::unlink(program.c_str()), 0);
        }
        ASSERT_EQ(::write(input[1], "\n", 1), 1);
        EXPECT_EQ(readLine(output[0]), c.name);
        EXPECT_EQ(readLine(output[0]), program);
        EXPECT_TRUE(child.wait().succeeded());
        ::close(input[1]);
        ::close(output[0]);
        ::unlink(program.c_str());
    }
}

} // namespace
