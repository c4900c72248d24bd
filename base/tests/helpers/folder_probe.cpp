// A tiny program for the folder tests: prints the folders and names the library gives it, one
// "key=value" line each, so a test can run it from a folder of its choice beside a first.cfg.
#include "VLBase.h"

#include <cstdio>

namespace {

void print(const char* key, int (*query)(char*, unsigned int)) {
    char buffer[4096];
    if (query(buffer, sizeof buffer) == VL_OK) {
        std::printf("%s=%s\n", key, buffer);
    } else {
        std::printf("%s!\n", key);
    }
}

} // namespace

int main() {
    print("config", VLBase_GetConfigPath);
    print("log", VLBase_GetLogFilePath);
    print("name", VLBase_GetProcessName);
    char module[4096];
    if (VLBase_GetModuleName(nullptr, module, sizeof module) == VL_OK) std::printf("module=%s\n", module);
    return 0;
}
