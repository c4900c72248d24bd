// For tests of the libraries our image libraries load on first use: whether a shared object is loaded
// in this process, the file it came from, and what the process's log says of it.
#pragma once

#include "VLBase.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vl::testing {

inline bool isLoaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The file a loaded library was loaded from; empty when it is not loaded.
inline std::string loadedFile(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    link_map* map = nullptr;
    std::string file;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) file = map->l_name;
    dlclose(handle);
    return file;
}

// Every log file of the process's log folder, one after the other.
inline std::string allLogText() {
    char folder[4096];
    EXPECT_EQ(VLBase_GetLogFilePath(folder, sizeof folder), VL_OK);
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

} // namespace vl::testing
