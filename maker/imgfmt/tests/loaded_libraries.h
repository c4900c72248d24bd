// For tests of the libraries our image libraries load on first use: whether a shared object is loaded
// in this process, the file it came from, what the process's log says of it, and a copy of one of our
// libraries loaded from a folder of the test's own, beside whatever the test puts there.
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

// Puts at `file` what a case says lies beside a library: nothing (null), a file that is no library
// (""), or a copy of the library named.
inline void plantBeside(const std::string& file, const char* what) {
    if (!what) return;
    if (*what)
        std::filesystem::copy_file(what, file);
    else
        std::ofstream(file) << "not a library\n";
}

// The library at `path` copied into `folder` (made when missing) under its own name and loaded from
// there, so that what it loads on first use is looked for in that folder alone; null, with the
// loader's reason as a test failure, when it cannot be loaded.
inline void* loadCopyIn(const std::string& folder, const std::string& path) {
    std::filesystem::create_directories(folder);
    const std::string copy = folder + std::filesystem::path(path).filename().string();
    std::filesystem::copy_file(path, copy);
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

// The export `function` of a library loaded by hand, typed as its header declares it.
#define VL_TEST_EXPORT_OF(library, function) reinterpret_cast<decltype(&function)>(dlsym(library, #function))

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
