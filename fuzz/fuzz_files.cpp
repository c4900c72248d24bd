/*
 * Gives path-based parsers a file to read: one temporary folder per process, made on first use and
 * removed at exit, receives the input bytes under the caller's name.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vlfuzz {

const std::string& scratchFolder() {
    // Never destroyed: the handler that removes the folder at exit runs after static destructors.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlfuzz.XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        // The added slash lets callers append a bare file name.
        return new std::string(pattern + "/");
    }();
    return *folder;
}

std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so a late write failure also shows in the test
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace vlfuzz
