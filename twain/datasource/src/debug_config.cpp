/*
 * Reads integer switches from an INI-style text file. A setting request first works out the file
 * path from the environment, then scans the file line by line until the key turns up in its
 * section. Nothing is cached, so an edit to the file counts from the next read. Failures are not
 * reported: they all end in the caller's default value.
 */
#include "debug_config.h"

#include "text_codec.h"
#include "twpp/routing.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace vlds {
namespace {

// Text of blanks only gives an empty string, as begin stops at end. The carriage return of a CRLF
// line goes too. The cast is needed because isspace is undefined for negative char values.
std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Leading decimal number of the value, as the profile integer reader takes it.
int parseLeadingInt(const std::string& value, int defaultValue) {
    const char* begin = value.c_str();
    char* end = nullptr;
    // strtol sets errno only on overflow, so an old value must be cleared first. "12abc" gives 12;
    // "abc" gives the default, and so does a number outside the range of int.
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin) return defaultValue;
    if (errno == ERANGE || number > INT_MAX || number < INT_MIN) return defaultValue;
    return static_cast<int>(number);
}

} // namespace

std::string debugConfigPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset; otherwise the path would start at the root
    // folder.
    if (dataHome && *dataHome) return std::string(dataHome) + "/VORLAScan/config/debug.cfg";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/VORLAScan/config/debug.cfg";
    const std::string self = Twpp::modulePath();
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return std::string();
    return self.substr(0, slash + 1) + "debug.cfg";
}

int readTwainAppSetting(const std::string& key) {
    const std::string path = debugConfigPath();
    if (path.empty()) return 0;
    return readProfileInt(path, "twain-app", key, 0);
}

int readProfileInt(const std::string& path, const std::string& section, const std::string& key,
                   int defaultValue) {
    std::ifstream in(path);
    if (!in) return defaultValue;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == ';') continue;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // A header without a closing bracket ends the current section and opens none.
            inSection =
                close != std::string::npos && equalsIgnoringCase(trim(text.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        if (equalsIgnoringCase(trim(text.substr(0, eq)), key))
            return parseLeadingInt(trim(text.substr(eq + 1)), defaultValue);
    }
    return defaultValue;
}

} // namespace vlds
