// The child the process tests start. Its first argument says what it does:
//   fds                 writes the numbers of its open descriptors to standard output, one a line
//   tell <fd>...        writes "<fd>\n" into each named descriptor (which one the host handed where)
//   read                writes the bytes of its standard input to standard output
//   exit <code>         ends with that exit code
//   raise <signal>      ends by that signal
//   session             writes "<pid> <parent> <session> <group>" to standard output
//   cwd                 writes its working folder to standard output
//   stubborn            ignores SIGTERM, writes "ready" and waits to be killed
//   sleep               writes "ready" and waits (SIGTERM ends it)
//   family              starts a child of its own that ignores SIGTERM, writes its pid, waits
//   host                starts "sleep" as a child that ends with its host, writes its pid, waits
//   name                writes "ready", waits for a line on its standard input, then writes its
//                       program's name and path (running_program.h), one a line
#include "child_process.h"
#include "running_program.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void waitForever() {
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const std::string mode = argv[1];
    if (mode == "fds") {
        DIR* folder = ::opendir("/proc/self/fd");
        if (!folder) return 65;
        const int own = ::dirfd(folder);
        std::string list;
        while (dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
            list += std::string(entry->d_name) + "\n";
        }
        ::closedir(folder);
        say(list);
        return 0;
    }
    if (mode == "tell") {
        for (int i = 2; i < argc; ++i) {
            const std::string line = std::string(argv[i]) + "\n";
            if (::write(std::atoi(argv[i]), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return 66;
        }
        return 0;
    }
    if (mode == "read") {
        char buffer[256];
        for (ssize_t got; (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
            if (::write(STDOUT_FILENO, buffer, static_cast<size_t>(got)) != got) return 66;
        return 0;
    }
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "raise" && argc > 2) {
        ::signal(std::atoi(argv[2]), SIG_DFL);
        ::raise(std::atoi(argv[2]));
        return 67;
    }
    if (mode == "session") {
        say(std::to_string(::getpid()) + " " + std::to_string(::getppid()) + " " +
            std::to_string(::getsid(0)) + " " + std::to_string(::getpgrp()) + "\n");
        return 0;
    }
    if (mode == "cwd") {
        char* folder = ::getcwd(nullptr, 0);
        say(folder ? std::string(folder) + "\n" : "?\n");
        std::free(folder);
        return 0;
    }
    if (mode == "stubborn") {
        ::signal(SIGTERM, SIG_IGN);
        say("ready\n");
        waitForever();
    }
    if (mode == "sleep") {
        say("ready\n");
        waitForever();
    }
    if (mode == "family") {
        vl::ChildOptions options;
        options.arguments = {argv[0], "stubborn"};
        options.nullInput = true;
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        options.handOver = {{quiet, STDOUT_FILENO}};
        vl::ChildProcess child = vl::ChildProcess::start(options);
        if (!child.started()) return 68;
        say(std::to_string(child.pid()) + "\n");
        waitForever();
    }
    if (mode == "host") {
        vl::ChildOptions options;
        options.arguments = {argv[0], "sleep"};
        options.endWithHost = true;
        vl::ChildProcess child = vl::ChildProcess::start(options);
        if (!child.started()) return 68;
        say(std::to_string(child.pid()) + "\n");
        waitForever();
    }
    if (mode == "name") {
        say("ready\n");
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
        }
        say(vl::runningProgramName() + "\n" + vl::runningProgramPath() + "\n");
        return 0;
    }
    return 64;
}
