// Folders of the program and of the user, the program's name and path, GUID texts and temporary
// file names. The program's path is settled once, as the library loads: a program whose file is
// replaced while it runs (an upgrade, a reinstall, a rebuild) keeps its name and folders. Everything
// else is asked anew on every call: the system's folders, and first.cfg beside the program.
#include "program_folders.h"

#include "c_free.h"
#include "ini_profile.h"
#include "service_support.h"

#include <running_program.h>

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vl::base {
namespace {

// "/tmp" becomes "/tmp/", "/tmp/" stays as it is, and an empty text becomes "/". A final backslash
// also counts as a separator.
std::string withFinalSeparator(std::string folder) {
    if (folder.empty() || !isSeparator(folder.back())) folder += '/';
    return folder;
}

// A variable that is set but empty is treated like one that is not set.
const char* nonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// An XDG folder variable counts only when it holds an absolute path.
const char* absoluteEnvironment(const char* name) {
    const char* value = nonEmptyEnvironment(name);
    return value && value[0] == '/' ? value : nullptr;
}

// HOME wins when it is not empty; otherwise the password database is asked for the real user id.
bool homeFolder(std::string& home) {
    if (const char* value = nonEmptyEnvironment("HOME")) {
        home = value;
        return true;
    }
    // The strings of the entry live in this area, so pw_dir has to be copied into home before the
    // area goes. An entry too large for it makes the lookup fail.
    std::vector<char> area(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, area.data(), area.size(), &found) != 0 || !found || !found->pw_dir)
        return false;
    home = found->pw_dir;
    return !home.empty();
}

// With XDG_DATA_HOME unset or relative, the home folder "/home/u" gives "/home/u/.local/share/".
bool applicationDataFolder(std::string& folder) {
    if (const char* value = absoluteEnvironment("XDG_DATA_HOME")) {
        folder = withFinalSeparator(value);
        return true;
    }
    std::string home;
    if (!homeFolder(home)) return false;
    folder = withFinalSeparator(home) + ".local/share/";
    return true;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs ("$HOME/..." or an absolute path), if any.
bool documentsFromUserDirs(const std::string& home, std::string& folder) {
    std::string configHome;
    if (const char* value = absoluteEnvironment("XDG_CONFIG_HOME")) {
        configHome = withFinalSeparator(value);
    } else {
        configHome = withFinalSeparator(home) + ".config/";
    }
    FILE* file = std::fopen((configHome + "user-dirs.dirs").c_str(), "re");
    if (!file) return false;
    std::string content;
    char chunk[1024];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        content.append(chunk, got);
    std::fclose(file);

    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    // Each round cuts out one line, and a last line without a newline counts too. The first line
    // that starts with the key decides the result.
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        // The key includes the opening quote and must stand at the very start, so comments and
        // indented lines are passed over.
        if (line.substr(0, key.size()) != key) continue;
        std::string value;
        for (size_t i = key.size(); i < line.size() && line[i] != '"'; ++i) {
            // A backslash makes the next byte literal, so an escaped quote becomes part of the
            // value instead of ending it.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        // With home "/home/u", "$HOME/Papers" becomes "/home/u/Papers"; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A value that is still relative ends the search, and the caller falls back to its
        // default.
        if (value.empty() || value[0] != '/') return false;
        folder = value;
        return true;
    }
    return false;
}

// "/opt/app/tool.v2.bin" gives "tool.v2", since only the part from the last dot is cut. Without a
// separator, npos + 1 wraps to 0 and the whole text is taken.
std::string programName(const std::string& executable) {
    std::string name = executable.substr(lastSeparator(executable) + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

bool programNameOfExecutable(std::string& name) {
    std::string executable;
    if (!executablePath(executable) || lastSeparator(executable) == std::string::npos) return false;
    name = programName(executable);
    return true;
}

// first.cfg beside the executable may name a base folder that replaces the per-program one.
std::string localDataPath(const std::string& executable) {
    // The separator is kept, so "/opt/app/tool" leads to "/opt/app/first.cfg".
    const std::string settings = executable.substr(0, lastSeparator(executable) + 1) + "first.cfg";
    std::string value;
    // A failed lookup gives an empty text, which programFolder reads as no replacement folder.
    if (lookupProfileValue(settings, "constraints", "local_data_path", value) != VL_OK) return {};
    return value;
}

// The result is 32 lowercase hex digits without hyphens, so a C caller needs a buffer of at least
// 33 bytes.
bool newGuidText(std::string& text) {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
    // The masks keep the random low bits and fix the high ones: 0xF7 becomes 0x47 here and would
    // become 0xB7 in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // variant of RFC 4122
    static const char digits[] = "0123456789abcdef";
    text.clear();
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return true;
}

struct SettledExecutable {
    bool known = false;
    std::string path;
};

// The local static runs its initializer once, even when several threads arrive together. A link
// that cannot be read is remembered as unknown for good, whereas an exception leaves the static
// unset and the next call tries again.
const SettledExecutable& settledExecutable() {
    static const SettledExecutable settled = [] {
        SettledExecutable executable;
        std::string link;
        if (vl::readExecutableLink(link)) {
            executable.path = vl::withoutDeletedMarker(std::move(link));
            executable.known = true;
        }
        return executable;
    }();
    return settled;
}

// Settled while the library loads, before anything could have replaced the program's file.
__attribute__((constructor)) void settleExecutableAtLoad() {
    // An exception leaving a load-time constructor would find no handler and end the process.
    try {
        settledExecutable();
    } catch (...) {
        // Out of memory this early: the first call tries again.
    }
}

using PathQuery = bool (*)(std::string&);

// Shared road of the exports that hand back one path.
int answerPath(char* buffer, unsigned int length, PathQuery query) {
    // The length includes the terminator: a path of 10 bytes needs a length of at least 11, and a
    // shorter buffer gets VL_FAILURE.
    if (!buffer || length == 0) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string path;
        if (!query(path)) return VL_FAILURE;
        return copyWhole(path, buffer, length);
    });
}

} // namespace

bool executablePath(std::string& path) {
    const SettledExecutable& settled = settledExecutable();
    if (!settled.known) return false;
    path = settled.path;
    return true;
}

// A base of "/data" from first.cfg gives "/data/Log/", without the program's name. Otherwise the
// name is put in between, as in "/home/u/.local/share/tool/Log/". The folder is only named here,
// not created.
bool programFolder(ProgramFolder which, std::string& folder) {
    const char* leaf = which == ProgramFolder::Config ? "Cfg/" : "Log/";
    std::string executable;
    if (!executablePath(executable)) return false;
    std::string base = localDataPath(executable);
    if (!base.empty()) {
        folder = withFinalSeparator(base) + leaf;
        return true;
    }
    if (!applicationDataFolder(folder)) return false;
    folder += programName(executable) + "/" + leaf;
    return true;
}

} // namespace vl::base

using namespace vl::base;

extern "C" VLBASE_API int VLBase_GetConfigPath(char* buffer, unsigned int length) {
    return answerPath(buffer, length, [](std::string& p) { return programFolder(ProgramFolder::Config, p); });
}

extern "C" VLBASE_API int VLBase_GetLogFilePath(char* buffer, unsigned int length) {
    return answerPath(buffer, length, [](std::string& p) { return programFolder(ProgramFolder::Log, p); });
}

extern "C" VLBASE_API int VLBase_GetDocumentsPath(char* buffer, unsigned int length) {
    return answerPath(buffer, length, [](std::string& p) {
        std::string home;
        // The home folder must be known even when the user's file names an absolute path, because
        // that file is usually looked up under it.
        if (!homeFolder(home)) return false;
        if (!documentsFromUserDirs(home, p)) p = withFinalSeparator(home) + "Documents";
        p = withFinalSeparator(p);
        return true;
    });
}

extern "C" VLBASE_API int VLBase_GetTmpPath(char* buffer, unsigned int length) {
    return answerPath(buffer, length, [](std::string& p) {
        // TMPDIR is taken as it stands; it is not tested for being absolute or for existing.
        const char* value = nonEmptyEnvironment("TMPDIR");
        p = withFinalSeparator(value ? value : "/tmp");
        return true;
    });
}

extern "C" VLBASE_API int VLBase_GetCurrentDir(char* buffer, unsigned int length) {
    return answerPath(buffer, length, [](std::string& p) {
        std::vector<char> area(256);
        while (!getcwd(area.data(), area.size())) {
            // ERANGE means only that the area is too small, so it doubles from 256 to 512 and on.
            // Any other error, such as a deleted current folder, ends the call.
            if (errno != ERANGE) return false;
            area.resize(area.size() * 2);
        }
        p = withFinalSeparator(area.data());
        return true;
    });
}

// The current folder belongs to the whole process, so this changes how relative paths resolve in
// every thread.
extern "C" VLBASE_API int VLBase_SetCurrentDir(const char* path) {
    if (!path) return VL_INVALID_ARG;
    return chdir(path) == 0 ? VL_OK : VL_FAILURE;
}

extern "C" VLBASE_API int VLBase_GetModuleName(const void* address, char* buffer, unsigned int length) {
    if (!buffer || length == 0) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string path;
        Dl_info info{};
        link_map* module = nullptr;
        // The loader lists the main program under an empty name, so its addresses fail the test
        // for a leading '/' and get the executable's path. A null address or one outside every
        // module does the same.
        const bool inLibrary =
            address && dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0 &&
            module && module->l_name && module->l_name[0] == '/';
        if (inLibrary) {
            // realpath follows symbolic links and allocates its result, which is why free is the
            // deleter. If the file is gone, the loader's own path is used.
            const vl::CPtr<char, std::free> resolved(realpath(module->l_name, nullptr));
            path = resolved ? resolved.get() : module->l_name;
        } else if (!executablePath(path)) {
            return VL_FAILURE;
        }
        return copyWhole(path, buffer, length);
    });
}

extern "C" VLBASE_API int VLBase_GetProcessName(char* buffer, unsigned int length) {
    return answerPath(buffer, length, programNameOfExecutable);
}

extern "C" VLBASE_API int VLBase_GetUuid(char* buffer, unsigned int length) {
    return answerPath(buffer, length, newGuidText);
}

// Only a name is made: no file is created or looked for. The suffix comes without its dot, so
// "txt" gives "/tmp/", the 32 digits and ".txt".
extern "C" VLBASE_API int VLBase_GetTmpFileName(const char* suffix, char* buffer, unsigned int length) {
    if (!buffer || length == 0) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        const char* folder = nonEmptyEnvironment("TMPDIR");
        std::string name = withFinalSeparator(folder ? folder : "/tmp");
        std::string guid;
        if (!newGuidText(guid)) return VL_FAILURE;
        name += guid;
        if (suffix && *suffix) name += std::string(".") + suffix;
        return copyWhole(name, buffer, length);
    });
}
