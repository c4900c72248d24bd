// A private environment for a benchmark that scans through the real chain (manager, the 64-bit data
// source, the simulated scanner): temporary HOME, XDG folders, TMPDIR and registry file, the data
// source alone on the manager's search path, and a scanner that delivers one batch of colour pages
// at full speed. No real home folder or registry is touched.
#pragma once

#include "registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace vlbench {

inline const std::filesystem::path& dataSourcePath() {
    static const std::filesystem::path path =
        std::filesystem::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";
    return path;
}

// The root of the environment (remove it when done), or empty when it could not be made.
inline std::filesystem::path prepareScanEnvironment(int pagesPerBatch, double widthMm = 210,
                                                    double heightMm = 297, int dpi = 300) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vlbench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path root = pattern;
    for (const char* sub : {"home", "data", "config", "tmp", "sources", "cache"})
        fs::create_directories(root / sub);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("TMPDIR", ((root / "tmp").string() + "/").c_str(), 1);
    ::setenv("VORLA_REGISTRY", (root / "registry.ini").c_str(), 1);
    ::setenv("VL_TWAIN_DS_PATH", (root / "sources").c_str(), 1);
    ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_symlink(dataSourcePath(), root / "sources" / dataSourcePath().filename());
    vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"), "DriverPath64",
                              VL_PROGRAM_DIR);
    const fs::path config = root / "vlsane.json";
    std::ofstream(config)
        << "{\"timing\": {\"pagesPerMinute\": 0}, \"devices\": [{"
        << "\"name\": \"VORLASCAN R700\", \"deviceId\": \"0x6B1E0700\", \"model\": \"R700\", "
        << "\"online\": true, \"pages\": {\"count\": " << pagesPerBatch << ", \"widthMm\": " << widthMm
        << ", \"heightMm\": " << heightMm << ", \"resolution\": " << dpi << ", \"bits\": 24}}]}";
    ::setenv("VLSANE_CONFIG", config.c_str(), 1);
    return root;
}

} // namespace vlbench
