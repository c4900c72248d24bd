// A tiny program for the folder tests: prints the folders and names the library gives it, one
// "key=value" line each, so a test can run it from a folder of its choice beside a first.cfg. With
// the argument "twice" it prints them, then "ready", waits for a line on its input (the test replaces
// the program's file meanwhile) and prints them again, each key prefixed with "after.".
#include "VLBase.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void print(const std::string& prefix, const char* key, int (*query)(char*, unsigned int)) {
    char buffer[4096];
    if (query(buffer, sizeof buffer) == VL_OK) {
        std::printf("%s%s=%s\n", prefix.c_str(), key, buffer);
    } else {
        std::printf("%s%s!\n", prefix.c_str(), key);
    }
}

void printAll(const std::string& prefix) {
    print(prefix, "config", VLBase_GetConfigPath);
    print(prefix, "log", VLBase_GetLogFilePath);
    print(prefix, "name", VLBase_GetProcessName);
    char module[4096];
    if (VLBase_GetModuleName(nullptr, module, sizeof module) == VL_OK)
        std::printf("%smodule=%s\n", prefix.c_str(), module);
    // What the system says of the running file, to show the file was replaced.
    const ssize_t length = readlink("/proc/self/exe", module, sizeof module - 1);
    if (length > 0) std::printf("%slink=%.*s\n", prefix.c_str(), static_cast<int>(length), module);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    printAll("");
    if (argc < 2 || std::strcmp(argv[1], "twice") != 0) return 0;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    printAll("after.");
    return 0;
}
