// Registry values kept in one ini file, in place of the Windows registry.
//
// A section is the whole key path with its root ("[HKEY_LOCAL_MACHINE\Software\VORLAScan]"), a key is
// a value name; both are compared ignoring (ASCII) case, as the registry compares them. The file is
// `$VORLA_REGISTRY`, else /etc/vorla/registry.ini, else (when that file does not exist) the
// registry.ini beside the running program, as a program folder that was not installed carries its own
// values. A missing file, section or key reads as absent.
//
// Values on disk:
//   Name=text                 a string value (leading and trailing blanks are not part of it)
//   Name="te\"xt"             a string value in quotes, with \\ \" \r \n escapes; the writer uses this
//                             form only when the plain one would read back differently
//   Name=dword:0000002a       a DWORD value, hexadecimal
// Lines starting with ';' or '#' are comments and survive a rewrite, as do unknown lines.
//
// Writes read the file, change it and replace it atomically (temporary file in the same folder, then
// rename), under a process-wide mutex and an flock on "<file>.lock", so writers in other threads, other
// libraries of the process and other processes do not lose each other's values. Readers take no lock:
// they see either the old or the new file. Lines end with CR LF when written; LF is read as well.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "read_only_file.h"

namespace vl::registry {

constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kDefaultFile = "/etc/vorla/registry.ini";

// "HKEY_LOCAL_MACHINE\" + subKey: the section name of a key under HKEY_LOCAL_MACHINE.
inline std::string localMachineKey(std::string_view subKey) {
    std::string key(kLocalMachine);
    key += '\\';
    key += subKey;
    return key;
}

// The registry.ini in the folder of the running program (/proc/self/exe); empty when unknown.
inline std::string programFolderFile() {
    std::vector<char> path(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            const std::string exe(path.data(), static_cast<std::size_t>(length));
            const std::size_t slash = exe.find_last_of('/');
            return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1) + "registry.ini";
        }
        path.resize(path.size() * 2);
    }
}

namespace detail {

// The registry file among the candidates: `environment` when set and not empty; else `system` unless
// it is plainly absent (a file that is there but unreadable stays the process's file, so that an
// installed registry is never silently passed over); else `own` when it is a regular file; else
// `system`, which a first write creates.
inline std::string chooseFile(const char* environment, const std::string& system, const std::string& own) {
    if (environment && *environment) return std::string(environment);
    struct stat info {};
    if (::stat(system.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) return system;
    if (!own.empty() && ::stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return own;
    return system;
}

} // namespace detail

// The registry file of this process: $VORLA_REGISTRY when set and not empty; else the default file
// unless it does not exist; else the program folder's registry.ini when that exists; else the default
// file.
inline std::string filePath() {
    return detail::chooseFile(std::getenv("VORLA_REGISTRY"), std::string(kDefaultFile), programFolderFile());
}

enum class ValueType { String, Dword };

struct Value {
    ValueType type = ValueType::String;
    std::string text;        // String values
    std::uint32_t dword = 0; // Dword values
};

namespace detail {

// Permissions of the registry file and its lock file.
constexpr int kFileMode = 0644;

inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Key paths compare without trailing backslashes ("...\VORLAScan\" is the same key).
inline std::string_view trimKey(std::string_view key) {
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

constexpr std::string_view kDwordPrefix = "dword:";

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

inline std::optional<std::uint32_t> parseDword(std::string_view hex) {
    if (hex.empty() || hex.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

inline std::string unquote(std::string_view quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 2 < quoted.size()) {
            char next = quoted[++i];
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
            continue;
        }
        out += c;
    }
    return out;
}

inline Value parseValue(std::string_view raw) {
    Value value;
    std::string_view text = trimBlanks(raw);
    if (startsWithIgnoringCase(text, kDwordPrefix)) {
        if (auto dword = parseDword(text.substr(kDwordPrefix.size()))) {
            value.type = ValueType::Dword;
            value.dword = *dword;
            return value;
        }
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        value.text = unquote(text);
        return value;
    }
    value.text = std::string(text);
    return value;
}

inline bool needsQuotes(std::string_view text) {
    if (text.empty()) return false;
    if (text != trimBlanks(text) || text.front() == '"' || startsWithIgnoringCase(text, kDwordPrefix))
        return true;
    return text.find_first_of("\r\n") != std::string_view::npos;
}

inline std::string formatValue(const Value& value) {
    if (value.type == ValueType::Dword) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value.dword));
        return std::string(kDwordPrefix) + hex;
    }
    if (!needsQuotes(value.text)) return value.text;
    std::string out = "\"";
    for (char c : value.text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

// One line of the file as read: a section header, a "name=value" entry, or anything else (kept).
struct Line {
    enum Kind { Section, Entry, Other } kind = Other;
    std::string raw;
    std::string name;  // section name, or the entry's value name
    std::string value; // entry's value text as written
};

inline Line parseLine(std::string_view rawLine) {
    Line line;
    line.raw = std::string(rawLine);
    std::string_view text = trimBlanks(rawLine);
    if (text.empty() || text.front() == ';' || text.front() == '#') return line;
    if (text.front() == '[' && text.back() == ']') {
        line.kind = Line::Section;
        line.name = std::string(trimBlanks(text.substr(1, text.size() - 2)));
        return line;
    }
    auto eq = text.find('=');
    if (eq == std::string_view::npos) return line;
    line.kind = Line::Entry;
    line.name = std::string(trimBlanks(text.substr(0, eq)));
    line.value = std::string(text.substr(eq + 1));
    return line;
}

inline std::vector<Line> parseDocument(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view raw = content.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        lines.push_back(parseLine(raw));
        start = end + 1;
    }
    return lines;
}

// Whole file content; nullopt when it cannot be read (a missing file among others).
inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return content.str();
}

// Index of the entry `name` in section `key`, or of the section header when `name` is empty.
// Answers lines.size() when absent. The first occurrence counts, as a reader of the file sees it.
inline std::size_t findLine(const std::vector<Line>& lines, std::string_view key, std::string_view name) {
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Section) {
            inSection = equalsIgnoringCase(trimKey(line.name), trimKey(key));
            if (inSection && name.empty()) return i;
            continue;
        }
        if (inSection && line.kind == Line::Entry && equalsIgnoringCase(line.name, name)) return i;
    }
    return lines.size();
}

// Process-wide within one library: the flock below also covers other libraries and processes.
inline std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

inline std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

inline void makeFolders(const std::string& folder) {
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') ::mkdir(folder.substr(0, pos).c_str(), 0755);
    }
}

inline std::string serialize(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& line : lines) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

} // namespace detail

// The values of one registry file. Cheap to make; every call reads the file anew, so changes made by
// others are seen at once.
class Registry {
public:
    explicit Registry(std::string path = filePath()) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Whether the key (section) exists, with or without values.
    bool keyExists(std::string_view key) const {
        auto content = detail::readFile(path_);
        if (!content) return false;
        auto lines = detail::parseDocument(*content);
        return detail::findLine(lines, key, {}) < lines.size();
    }

    std::optional<Value> read(std::string_view key, std::string_view name) const {
        if (name.empty()) return std::nullopt;
        auto content = detail::readFile(path_);
        if (!content) return std::nullopt;
        auto lines = detail::parseDocument(*content);
        std::size_t at = detail::findLine(lines, key, name);
        if (at == lines.size()) return std::nullopt;
        return detail::parseValue(lines[at].value);
    }

    // The text of a string value; absent for a missing value or a DWORD value.
    std::optional<std::string> readString(std::string_view key, std::string_view name) const {
        auto value = read(key, name);
        if (!value || value->type != ValueType::String) return std::nullopt;
        return std::move(value->text);
    }

    // The number of a DWORD value; absent for a missing value or a string value.
    std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) const {
        auto value = read(key, name);
        if (!value || value->type != ValueType::Dword) return std::nullopt;
        return value->dword;
    }

    // Creates the file, key and value as needed. False when the file cannot be written (the old file
    // then stays as it was) or the key or name is unusable in the file.
    bool write(std::string_view key, std::string_view name, const Value& value) const {
        if (!usableName(key) || !usableName(name) || key.find(']') != std::string_view::npos ||
            name.find('=') != std::string_view::npos || name.front() == '[')
            return false;
        // A file its owner made read-only (an installed program folder's registry) is not replaced.
        if (isReadOnlyFile(path_.c_str())) return false;
        std::lock_guard<std::mutex> guard(detail::writeMutex());
        detail::makeFolders(detail::parentFolder(path_));
        detail::FileLock fileLock(path_ + ".lock");
        if (!fileLock.held()) return false;
        std::vector<detail::Line> lines;
        if (auto content = detail::readFile(path_)) lines = detail::parseDocument(*content);
        put(lines, key, name, value);
        return replaceFileAtomically(path_, detail::serialize(lines), {false, detail::kFileMode});
    }

    bool writeString(std::string_view key, std::string_view name, std::string_view text) const {
        Value value;
        value.text = std::string(text);
        return write(key, name, value);
    }

    bool writeDword(std::string_view key, std::string_view name, std::uint32_t number) const {
        Value value;
        value.type = ValueType::Dword;
        value.dword = number;
        return write(key, name, value);
    }

private:
    static bool usableName(std::string_view text) {
        return !detail::trimBlanks(text).empty() && text == detail::trimBlanks(text) &&
               text.find_first_of("\r\n") == std::string_view::npos && text.front() != ';' &&
               text.front() != '#';
    }

    static void put(std::vector<detail::Line>& lines, std::string_view key, std::string_view name,
                    const Value& value) {
        const std::string text = detail::formatValue(value);
        std::size_t at = detail::findLine(lines, key, name);
        if (at < lines.size()) {
            // The value keeps the spelling it was created with, as in the registry.
            lines[at] = detail::parseLine(lines[at].name + "=" + text);
            return;
        }
        detail::Line entry = detail::parseLine(std::string(name) + "=" + text);
        std::size_t header = detail::findLine(lines, key, {});
        if (header == lines.size()) {
            if (!lines.empty() && !detail::trimBlanks(lines.back().raw).empty()) lines.push_back({});
            lines.push_back(detail::parseLine("[" + std::string(key) + "]"));
            lines.push_back(std::move(entry));
            return;
        }
        // After the section's last entry, so blank lines before the next section stay where they are.
        std::size_t insertAt = header + 1;
        for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != detail::Line::Section; ++i)
            if (lines[i].kind == detail::Line::Entry) insertAt = i + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
    }

    std::string path_;
};

// Shorthands on the process's registry file.
inline std::optional<std::string> readString(std::string_view key, std::string_view name) {
    return Registry().readString(key, name);
}
inline std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) {
    return Registry().readDword(key, name);
}
inline bool writeString(std::string_view key, std::string_view name, std::string_view text) {
    return Registry().writeString(key, name, text);
}
inline bool writeDword(std::string_view key, std::string_view name, std::uint32_t number) {
    return Registry().writeDword(key, name, number);
}

} // namespace vl::registry
