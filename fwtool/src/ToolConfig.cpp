/*
 * Works out where the configuration file lies from the environment and reads the administrator
 * password from it. Neither step reports an error: each ends in a fallback value.
 */
#include "ToolConfig.h"

#include "PasswordScramble.h"
#include "VLBase.h"

#include <cstdlib>
#include <vector>

namespace {

std::string applicationDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    if (dataHome && *dataHome) return dataHome;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return {};
}

// Reads a profile text whatever its length: the buffer grows until the value fits.
std::string readProfileText(const std::string& file, const char* section, const char* key) {
    constexpr size_t kMaxLength = 1u << 20;
    for (size_t size = 256; size <= kMaxLength; size *= 2) {
        std::vector<char> buffer(size, '\0');
        VLBase_GetProfileString(file.c_str(), section, key, "", buffer.data(), static_cast<unsigned>(size));
        std::string text(buffer.data());
        // A text that reaches the buffer's last usable byte may have been cut, so it is read again
        // at double size: 256 bytes accept 254 characters, while 255 lead to a 512-byte try.
        if (text.size() + 1 < size) return text;
    }
    return {};
}

} // namespace

std::string toolConfigFilePath() {
    std::string folder = applicationDataFolder();
    if (folder.empty()) return "config.ini";
    if (folder.back() != '/') folder += '/';
    return folder + "VorlaScan/Cfg/config.ini";
}

QString readExpectedPassword(const std::string& configFile) {
    std::string stored = readProfileText(configFile, "login", "password");
    if (stored.empty()) return kDefaultAdminPassword;
    return unscramblePassword(QString::fromUtf8(stored.c_str(), static_cast<int>(stored.size())));
}
