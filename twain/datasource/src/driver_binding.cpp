/*
 * Loads the scanner driver named in the registry, binds its exported functions and keeps them for
 * the whole process. Loading reads the folder, opens the library with one retry that takes missing
 * dependencies from that folder, binds the entries and initializes the driver. All state sits in
 * one shared binding: a mutex guards loading and unloading, while the entries are atomics that can
 * be read without it. A count of open instances decides when the driver is unloaded.
 */
#include "driver_binding.h"

#include "build_variant.h"
#include "debug_hooks.h"
#include "driver_log.h"
#include "text_codec.h"

#include "registry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace vlds {
namespace {

constexpr int kErrorModNotFound = 126;
constexpr int kErrorBadExeFormat = 193;
// Dependencies the retry may load from the driver's folder before it gives up.
constexpr int kMaxDependencyLoads = 32;

struct DriverBinding {
    std::mutex mutex; // loading and unloading; the entries are read without it
    std::string libraryPath;
    void* library = nullptr;
    std::vector<void*> dependencies; // loaded from the driver's folder by the retry
    std::atomic<vlsane_initialize_fn> initialize{nullptr};
    std::atomic<vlsane_open_scanner_fn> openScanner{nullptr};
    std::atomic<vlsane_is_scanner_online_fn> isScannerOnline{nullptr};
    std::atomic<vlsane_uninitialize_fn> uninitialize{nullptr};
    std::atomic<vlsane_log_info_fn> logInfo{nullptr};
    std::atomic<int> openInstances{0};
};

// Created on first use, which the language makes safe across threads.
DriverBinding& binding() {
    static DriverBinding instance;
    return instance;
}

// The folder the retry takes a library's dependencies from, as a process's DLL directory would.
std::string& dependencyFolder() {
    static std::string folder;
    return folder;
}

// Turns the loader's text into one of two numbers: a file that was not found gives 126, any other
// failure gives 193.
int errorCodeOf(const char* message) {
    const std::string text = message ? message : "";
    if (text.find("cannot open shared object file") != std::string::npos) return kErrorModNotFound;
    return kErrorBadExeFormat;
}

// The name of the missing object in a loader message "name: cannot open shared object file: ...".
std::string missingObjectName(const char* message) {
    const std::string text = message ? message : "";
    const std::size_t marker = text.find(": cannot open shared object file");
    return marker == std::string::npos ? std::string() : text.substr(0, marker);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One load; with a dependency folder set, missing dependencies found there are loaded first.
void* loadOnce(const std::string& path, int& error, std::vector<void*>& dependencies) {
    // The loader names one missing object per failure, so each round loads one dependency and
    // tries the library again.
    for (int attempt = 0; attempt <= kMaxDependencyLoads; ++attempt) {
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            error = 0;
            return handle;
        }
        // The text must be used before the next loader call, which may overwrite it.
        const char* message = ::dlerror();
        error = errorCodeOf(message);
        const std::string folder = dependencyFolder();
        const std::string missing = missingObjectName(message);
        // Without a folder, as on the first try, a failure ends here. It also ends when the
        // library itself is missing or the name already holds a path, as neither can be found by
        // name in the folder.
        if (folder.empty() || missing.empty() || missing == path || missing.find('/') != std::string::npos)
            return nullptr;
        const std::string candidate = folder + "/" + missing;
        if (!isFile(candidate)) return nullptr;
        void* dependency = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dependency) return nullptr;
        dependencies.push_back(dependency);
    }
    return nullptr;
}

void writeLoadLine(const std::string& path, int error) {
    debugOutput("[TWAIN]Load: " + path + " = " + std::to_string(error) + "\r\n");
}

template <typename Fn>
Fn bindExport(void* library, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(library, name));
}

} // namespace

// The key text is filled in before the read, so the caller can show it even when the value is
// missing or is not a string.
std::string readDriverPath(std::string* keyText) {
    const std::string valueName = kDriverPathValue;
    if (keyText) *keyText = std::string(kDriverKey) + "\\" + valueName;
    const vl::registry::Registry registry;
    const auto value = registry.read(vl::registry::localMachineKey(kDriverKey), valueName);
    if (!value || value->type != vl::registry::ValueType::String) return std::string();
    const std::string& text = value->text;
    // Cuts at the first NUL a stored string may carry; without one, find gives npos and the whole
    // text is kept.
    return text.substr(0, text.find('\0'));
}

// Takes no lock itself; loadScannerDriver calls it with the mutex held. Returns 0 when the library
// was loaded, otherwise the code of the last try.
int loadLibraryRetryDir(const std::string& path) {
    DriverBinding& b = binding();
    int error = 0;
    std::vector<void*> dependencies;
    void* handle = loadOnce(path, error, dependencies);
    writeLoadLine(path, error);
    if (!handle && (error == kErrorModNotFound || error == kErrorBadExeFormat)) {
        const std::size_t slash = path.find_last_of("/\\");
        // For "/opt/scan/driver.so" the folder is "/opt/scan"; a backslash counts as a separator
        // too.
        const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
        const std::string saved = dependencyFolder();
        debugOutput("[TWAIN]Load: try change directory to " + folder + "\r\n");
        dependencyFolder() = folder;
        handle = loadOnce(path, error, dependencies);
        writeLoadLine(path, error);
        debugOutput("[TWAIN]Load: restore directory to " + saved + "\r\n");
        dependencyFolder() = saved;
    }
    // Dependencies loaded for a library that still failed are of no use and are closed, last
    // loaded first. After a success they stay in the binding until the driver is unloaded.
    if (!handle) {
        for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
            ::dlclose(*it);
        dependencies.clear();
    }
    b.library = handle;
    b.dependencies.insert(b.dependencies.end(), dependencies.begin(), dependencies.end());
    return error;
}

// Succeeds only when the path was found, the library loaded, the four required entries bound and
// the driver's initialize returned 0. The mutex is held throughout and is not recursive, so
// nothing called from here may take it, driverLibraryPath included.
bool loadScannerDriver() {
    DriverBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    std::string keyText;
    const std::string folder = readDriverPath(&keyText);
    b.libraryPath = folder;
    bool ok = false;
    // The loading lines go to the driver's log once it is bound; a failure shows them with its box.
    std::optional<DebugOutputCollector> loadLines(std::in_place);
    if (!folder.empty()) {
        b.libraryPath = folder + "/" + kDriverLibraryName;
        // A library left loaded by an earlier failed attempt is loaded anew, not leaked.
        if (b.library) ::dlclose(b.library);
        b.library = nullptr;
        loadLibraryRetryDir(b.libraryPath);
        if (b.library) {
            b.initialize.store(bindExport<vlsane_initialize_fn>(b.library, VLSANE_INITIALIZE_NAME));
            b.openScanner.store(bindExport<vlsane_open_scanner_fn>(b.library, VLSANE_OPEN_SCANNER_NAME));
            b.isScannerOnline.store(
                bindExport<vlsane_is_scanner_online_fn>(b.library, VLSANE_IS_SCANNER_ONLINE_NAME));
            b.uninitialize.store(bindExport<vlsane_uninitialize_fn>(b.library, VLSANE_UNINITIALIZE_NAME));
            b.logInfo.store(bindExport<vlsane_log_info_fn>(b.library, VLSANE_LOG_INFO_NAME));
        }
        if (driverExportsPresent()) ok = b.initialize.load()(0) == 0;
    }
    const std::string lines = loadLines->take();
    // The collector must end before the lines are passed on; otherwise debugOutput would only
    // collect them again.
    loadLines.reset();
    if (b.logInfo.load())
        logText(kLogDebug, narrowToWide(lines));
    else if (!lines.empty())
        debugOutput(lines);
    if (!ok)
        showMessageBox(kLoadFailedCaption, keyText + ": " + (folder.empty() ? std::string() : b.libraryPath));
    return ok;
}

// The log entry is left out on purpose of the test: a driver without it still counts as complete,
// and the loading lines then go to debugOutput.
bool driverExportsPresent() {
    const DriverBinding& b = binding();
    return b.openScanner.load() && b.isScannerOnline.load() && b.initialize.load() && b.uninitialize.load();
}

// The order matters: entries are cleared first so that new callers find null, the driver is
// uninitialized while its code is still loaded, and its dependencies are closed after it. A second
// call finds everything empty and does nothing.
void unloadScannerDriver() {
    DriverBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.openScanner.store(nullptr);
    b.isScannerOnline.store(nullptr);
    b.initialize.store(nullptr);
    b.logInfo.store(nullptr);
    // The exchange takes the pointer out in one step, so uninitialize runs once per load.
    if (vlsane_uninitialize_fn uninitialize = b.uninitialize.exchange(nullptr)) uninitialize(0);
    if (b.library) ::dlclose(b.library);
    b.library = nullptr;
    for (auto it = b.dependencies.rbegin(); it != b.dependencies.rend(); ++it)
        ::dlclose(*it);
    b.dependencies.clear();
    b.libraryPath.clear();
}

void noteInstanceOpened() {
    binding().openInstances.fetch_add(1);
}

void noteInstanceClosed() {
    DriverBinding& b = binding();
    int count = b.openInstances.load();
    // A failed exchange reloads count and tries again; the test for 0 keeps the counter from going
    // negative. Afterwards count holds the value before the decrease: 2 leaves the driver loaded,
    // 1 was the last instance and unloads it.
    while (count > 0 && !b.openInstances.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 1) unloadScannerDriver();
}

// Covers a driver that was loaded while no instance was ever counted as open, where no closing
// would unload it.
void unloadDriverIfUnused() {
    if (binding().openInstances.load() == 0) unloadScannerDriver();
}

int openInstanceCount() {
    return binding().openInstances.load();
}

std::string driverLibraryPath() {
    DriverBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.libraryPath;
}

// Null until a driver is bound and again after unloading, so callers must test it. The pointer is
// valid only while the library stays loaded. The same holds for the two entries below.
vlsane_open_scanner_fn openScannerEntry() {
    return binding().openScanner.load();
}

vlsane_is_scanner_online_fn isScannerOnlineEntry() {
    return binding().isScannerOnline.load();
}

vlsane_log_info_fn logInfoEntry() {
    return binding().logInfo.load();
}

} // namespace vlds
