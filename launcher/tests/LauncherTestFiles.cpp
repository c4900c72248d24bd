/*
 * Builds what the launcher tests run against: shell scripts in a new temporary folder, and an
 * elevation command that the environment variable kElevationVariable names for as long as a
 * FakeElevation lives.
 */
#include "LauncherTestFiles.h"

#include "InstallerRun.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

std::string newLauncherTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string pattern = root + "/launcher.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable copy with its terminating
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp");
    return buffer.data();
}

void writeScript(const std::string& path, const std::string& body) {
    {
        // The block closes the file, and so flushes it, before it is made executable and can be
        // run.
        std::ofstream out(path, std::ios::trunc);
        out << "#!/bin/sh\n" << body << "\n";
    }
    if (chmod(path.c_str(), 0755) != 0) throw std::runtime_error("chmod " + path);
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool pathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

FakeElevation::FakeElevation(const std::string& folder, bool decline)
    : command(folder + "/elevate"), log(folder + "/elevate.log") {
    std::string record = "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" + log + "'; done\n";
    // exec keeps the same process, so the package's exit code or signal reaches the launcher
    // unchanged.
    writeScript(command, record + (decline ? "exit 126" : "exec \"$@\""));
    setenv(vlupgrade::kElevationVariable, command.c_str(), 1);
}

FakeElevation::~FakeElevation() {
    unsetenv(vlupgrade::kElevationVariable);
}
