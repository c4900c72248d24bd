#include "InstalledApp.h"

#include <c_free.h>
#include <child_process.h>
#include <registry.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vlversion {
namespace {

constexpr const char* kApplicationName = "Scanner";

// Values longer than the installer ever writes count as absent rather than being cut.
constexpr size_t kMaxVersionBytes = 259;
constexpr size_t kMaxPathBytes = PATH_MAX - 1;

struct BrandKey {
    const char* oemName;
    const char* key;
};

//  brand        key under HKEY_LOCAL_MACHINE
constexpr BrandKey kBrandKeys[] = {
    {"Pelmor", "SOFTWARE\\PelmorScan"},   {"Brisko", "SOFTWARE\\BriskoScan"},
    {"Feldarn", "SOFTWARE\\FeldarnScan"}, {"Ostravel", "SOFTWARE\\OstravelScan"},
    {"Kavo", "SOFTWARE\\TerbScan"},
};
constexpr const char* kDefaultBrandKey = "SOFTWARE\\VorlaScan";

std::string readBrandValue(const std::string& oemName, const char* name, size_t maxBytes) {
    auto text = vl::registry::readString(vl::registry::localMachineKey(brandKeyOf(oemName)), name);
    if (!text || text->size() > maxBytes) return {};
    // The value ends at its first zero byte, as a zero-terminated buffer would read it.
    return std::string(text->c_str());
}

// The program file of a process, empty when it cannot be read (another user's process, a zombie).
std::string programOfProcess(const char* pid) {
    std::string link = std::string("/proc/") + pid + "/exe";
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return {};
    return std::string(target.data(), static_cast<size_t>(length));
}

// The path as /proc shows program files: links resolved when it exists, else runs of "/" collapsed.
std::string comparablePath(const std::string& path) {
    if (const vl::CPtr<char, std::free> real{realpath(path.c_str(), nullptr)}) return real.get();
    std::string collapsed;
    for (char c : path)
        if (c != '/' || collapsed.empty() || collapsed.back() != '/') collapsed.push_back(c);
    return collapsed;
}

bool isProcessFolder(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

} // namespace

std::string brandKeyOf(const std::string& oemName) {
    for (const BrandKey& brand : kBrandKeys)
        if (oemName == brand.oemName) return brand.key;
    return kDefaultBrandKey;
}

std::string readOemAppVersion(const std::string& appName, const std::string& oemName) {
    if (appName != kApplicationName) return kNoVersion;
    std::string version = readBrandValue(oemName, "AppVersion", kMaxVersionBytes);
    return version.empty() ? kNoVersion : version;
}

std::string readAppPath(const std::string& appName, const std::string& oemName) {
    if (appName != kApplicationName) return {};
    return readBrandValue(oemName, "Application", kMaxPathBytes);
}

bool isProgramRunning(const std::string& programPath) {
    if (programPath.empty()) return false;
    std::string wanted = comparablePath(programPath);
    const vl::CPtr<DIR, closedir> proc(opendir("/proc"));
    if (!proc) return false;
    bool running = false;
    while (dirent* entry = readdir(proc.get())) {
        if (!isProcessFolder(entry->d_name)) continue;
        std::string program = programOfProcess(entry->d_name);
        if (program.empty()) continue;
        if (strcasecmp(program.c_str(), wanted.c_str()) == 0) {
            running = true;
            break;
        }
    }
    return running;
}

void startDetached(const std::string& programPath) {
    // The application keeps none of our sockets or files open and reads nothing of ours.
    vl::ChildOptions options;
    options.arguments = {programPath};
    options.nullInput = true;
    vl::startDetached(options);
}

} // namespace vlversion
