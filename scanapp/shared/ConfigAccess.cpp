#include "ConfigAccess.h"

#include "TextBuffer.h"

#include <VLBase.h>

#include <mutex>
#include <string>

namespace {

struct WriteFailures {
    std::mutex mutex;
    std::function<void(int)> handler;
    int pending = 0; // a failure no handler has seen yet
    bool reported = false;
};

WriteFailures& writeFailures() {
    static WriteFailures failures;
    return failures;
}

// Passes a failed write's code on, the first time only.
void noteWriteResult(int result) {
    if (result == 0) return;
    WriteFailures& failures = writeFailures();
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lock(failures.mutex);
        if (failures.reported || failures.pending) return;
        if (!failures.handler) {
            failures.pending = result;
            return;
        }
        failures.reported = true;
        handler = failures.handler;
    }
    handler(result);
}

// The profile reader takes a line feed as the end of a line and reads at most this many bytes as one
// line; a longer entry would come back cut, its rest read as a line of its own.
constexpr size_t kMaxProfileLineBytes = 2047;

bool holdsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Whether the entry reads back as written. A line break in a section, key or value (a folder name
// may hold one) would otherwise add lines of its own, such as another section's keys.
bool readsBackWhole(const char* section, const char* key, const std::string& value) {
    const std::string sectionText = section ? section : "";
    const std::string keyText = key ? key : "";
    if (holdsLineBreak(sectionText) || holdsLineBreak(keyText) || holdsLineBreak(value)) return false;
    return sectionText.size() + 2 <= kMaxProfileLineBytes &&
           keyText.size() + 1 + value.size() <= kMaxProfileLineBytes;
}

// The configuration folder, ending in a separator; empty when it cannot be determined.
std::string configFolder() {
    return readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetConfigPath(buffer, length) == 0 ? FitResult::Fits : FitResult::TooSmall;
    });
}

std::string configFileIn(const std::string& folder) {
    return folder.empty() ? std::string() : folder + "config.ini";
}

std::string profileString(const std::string& file, const char* section, const char* key,
                          const std::string& defaultValue) {
    return readGrowingBuffer([&](char* buffer, unsigned int length) {
        VLBase_GetProfileString(file.c_str(), section, key, defaultValue.c_str(), buffer, length);
        // The library cuts a long value to fit; a full buffer may therefore hold a cut value.
        return std::char_traits<char>::length(buffer) + 1 < length ? FitResult::Fits : FitResult::TooSmall;
    });
}

} // namespace

std::string configFilePath() {
    return configFileIn(configFolder());
}

QString getCfgString(const char* section, const char* key, const QString& defaultValue) {
    const std::string file = configFilePath();
    const std::string fallback = toLocal8BitString(defaultValue);
    if (file.empty()) return defaultValue;
    return QString::fromStdString(ansiToUtf8(profileString(file, section, key, fallback)));
}

int getCfgInt(const char* section, const char* key, int defaultValue) {
    const std::string file = configFilePath();
    if (file.empty()) return defaultValue;
    int value = 0;
    VLBase_GetProfileInt(file.c_str(), section, key, defaultValue, &value);
    return value;
}

bool getCfgBool(const char* section, const char* key, bool defaultValue) {
    return getCfgInt(section, key, defaultValue ? 1 : 0) != 0;
}

void setCfgString(const char* section, const char* key, const QString& value) {
    const std::string text = toLocal8BitString(value);
    if (!readsBackWhole(section, key, text)) return;
    const std::string folder = configFolder();
    if (folder.empty()) return;
    const int created = VLBase_CreateDir(folder.c_str());
    noteWriteResult(created != 0
                        ? created
                        : VLBase_SetProfileString(configFileIn(folder).c_str(), section, key, text.c_str()));
}

void setCfgInt(const char* section, const char* key, int value) {
    if (!readsBackWhole(section, key, std::to_string(value))) return;
    const std::string folder = configFolder();
    if (folder.empty()) return;
    const int created = VLBase_CreateDir(folder.c_str());
    noteWriteResult(created != 0 ? created
                                 : VLBase_SetProfileInt(configFileIn(folder).c_str(), section, key, value));
}

void setCfgWriteFailureHandler(std::function<void(int code)> handler) {
    WriteFailures& failures = writeFailures();
    int pending = 0;
    {
        std::lock_guard<std::mutex> lock(failures.mutex);
        failures.handler = handler;
        failures.reported = false;
        if (!handler) return;
        pending = failures.pending;
        failures.pending = 0;
        failures.reported = pending != 0;
    }
    if (pending) handler(pending);
}

void setCfgBool(const char* section, const char* key, bool value) {
    setCfgInt(section, key, value ? 1 : 0);
}

std::string toLocal8BitString(const QString& text) {
    return text.toStdString();
}

std::string ansiToUtf8(const std::string& ansiText) {
    return ansiText;
}

QString standardiseFileName(const QString& path) {
    const std::string bytes = path.toStdString();
    return QString::fromStdString(readGrowingBuffer([&](char* buffer, unsigned int length) {
        return VLBase_StandardiseFileName(bytes.c_str(), buffer, length) == 0 ? FitResult::Fits
                                                                              : FitResult::TooSmall;
    }));
}
