// Helpers for tests that read and write the test's own config.ini (under its private XDG folders).
#pragma once

#include "ConfigAccess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readConfigBytes() {
    std::ifstream in(configFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces config.ini by the bytes (creating its folder); an empty optional text removes the folder.
inline void writeConfigBytes(const std::string& bytes) {
    const std::filesystem::path file = configFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline void removeConfigFolder() {
    std::filesystem::remove_all(std::filesystem::path(configFilePath()).parent_path());
}
