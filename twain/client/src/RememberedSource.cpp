#include "RememberedSource.h"

#include "VLBase.h"

#include <vector>

namespace vl::twain {

namespace {

constexpr unsigned int kPathBufferSize = 4096;
constexpr unsigned int kValueBufferSize = 512;
constexpr const char* kSection = "twain";
constexpr const char* kKey = "source";

// The configuration folder; empty when it cannot be had.
std::string configFolder() {
    std::vector<char> buffer(kPathBufferSize, '\0');
    if (VLBase_GetConfigPath(buffer.data(), kPathBufferSize) != VL_OK) return {};
    return buffer.data();
}

} // namespace

std::string readRememberedSource() {
    const std::string folder = configFolder();
    if (folder.empty()) return {};
    const std::string file = folder + "config.ini";
    std::vector<char> value(kValueBufferSize, '\0');
    VLBase_GetProfileString(file.c_str(), kSection, kKey, "", value.data(), kValueBufferSize);
    // The local code page is UTF-8: the value needs no conversion.
    return value.data();
}

void writeRememberedSource(const std::string& productName) noexcept {
    try {
        const std::string folder = configFolder();
        if (folder.empty()) return;
        VLBase_CreateDir(folder.c_str());
        const std::string file = folder + "config.ini";
        VLBase_SetProfileString(file.c_str(), kSection, kKey, productName.c_str());
    } catch (...) {
        // Not remembering the source costs the next start its preselection only.
    }
}

} // namespace vl::twain
