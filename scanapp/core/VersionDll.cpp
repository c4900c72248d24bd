/*
 * Loads the version library at run time and forwards calls to it, so that the program also runs
 * without it. load() opens the library, binds its exports into a table, creates a manager and only
 * then publishes the table through the atomic exports_. Each forwarding method reads that pointer
 * first: null gives 1, otherwise the arguments go on to the export and its result comes back
 * unchanged. The destructor withdraws the table before it takes the rest down.
 */
#include "VersionDll.h"

#include "ProgramFolder.h"

namespace {

// Appended directly to the program folder, so that folder must end with its separator: /opt/app/
// gives /opt/app/libVLVersion.so.
constexpr const char* kLibraryFile = "libVLVersion.so";

// Looks up one export and stores its address in the given function pointer, whose type is deduced
// from the field. The cast cannot be checked by the compiler, so name and field must belong
// together. On failure the field keeps its value, which is null in a new table.
template <class Function>
bool bind(VLDll library, const char* name, Function*& pointer) {
    void* address = nullptr;
    if (VLBase_GetDllProcAddress(library, name, &address) != VL_OK || !address) return false;
    pointer = reinterpret_cast<Function*>(address);
    return true;
}

} // namespace

// The 24 bound exports, in the order of the binding record.
struct VersionDll::Exports {
    // The types are taken from the library's own declarations, so a changed signature shows up as
    // a compile error in the forwarding calls. decltype evaluates nothing, so naming the functions
    // here does not link against them.
    decltype(VLVersion_CreateMgr)* CreateMgr = nullptr;
    decltype(VLVersion_DestroyMgr)* DestroyMgr = nullptr;
    decltype(VLVersion_GetServerConfig)* GetServerConfig = nullptr;
    decltype(VLVersion_GetVersionList)* GetVersionList = nullptr;
    decltype(VLVersion_GetDriverVersionList)* GetDriverVersionList = nullptr;
    decltype(VLVersion_BlackListCheck)* BlackListCheck = nullptr;
    decltype(VLVersion_PostCrashInfo)* PostCrashInfo = nullptr;
    decltype(VLVersion_PostUserFeedback)* PostUserFeedback = nullptr;
    decltype(VLVersion_HttpDownload)* HttpDownload = nullptr;
    decltype(VLVersion_ReleaseVersionList)* ReleaseVersionList = nullptr;
    decltype(VLVersion_GetCurrVersion)* GetCurrVersion = nullptr;
    decltype(VLVersion_CompareVersion)* CompareVersion = nullptr;
    decltype(VLVersion_PostDeviceOpenInfo)* PostDeviceOpenInfo = nullptr;
    decltype(VLVersion_PostDeviceCloseInfo)* PostDeviceCloseInfo = nullptr;
    decltype(VLVersion_PostDeviceScanCountInfo)* PostDeviceScanCountInfo = nullptr;
    decltype(VLVersion_PostDeviceClearRollerInfo)* PostDeviceClearRollerInfo = nullptr;
    decltype(VLVersion_PostDeviceHistroyCountInfo)* PostDeviceHistroyCountInfo = nullptr;
    decltype(VLVersion_PostDeviceRollerCountInfo)* PostDeviceRollerCountInfo = nullptr;
    decltype(VLVersion_PostUserOpenInfo)* PostUserOpenInfo = nullptr;
    decltype(VLVersion_PostUserCloseInfo)* PostUserCloseInfo = nullptr;
    decltype(VLVersion_PostUserLoginInfo)* PostUserLoginInfo = nullptr;
    decltype(VLVersion_PostUserLogoutInfo)* PostUserLogoutInfo = nullptr;
    decltype(VLVersion_PostDevicePaperJamInfo)* PostDevicePaperJamInfo = nullptr;
    decltype(VLVersion_PostDeviceLockInfo)* PostDeviceLockInfo = nullptr;
    // Not one of the 24: bound when the library has it, so that an older library still loads.
    decltype(VLVersion_CancelRequests)* CancelRequests = nullptr;

    // Binds by name in the library's order; stops at the first export that is missing.
    bool bindAll(VLDll library) {
        // A false answer may leave a partly filled table, which load() then throws away. An export
        // added here becomes required: a library without it is refused as a whole.
        return bind(library, "VLVersion_CreateMgr", CreateMgr) &&
               bind(library, "VLVersion_DestroyMgr", DestroyMgr) &&
               bind(library, "VLVersion_GetServerConfig", GetServerConfig) &&
               bind(library, "VLVersion_PostCrashInfo", PostCrashInfo) &&
               bind(library, "VLVersion_PostUserFeedback", PostUserFeedback) &&
               bind(library, "VLVersion_GetVersionList", GetVersionList) &&
               bind(library, "VLVersion_GetDriverVersionList", GetDriverVersionList) &&
               bind(library, "VLVersion_BlackListCheck", BlackListCheck) &&
               bind(library, "VLVersion_HttpDownload", HttpDownload) &&
               bind(library, "VLVersion_ReleaseVersionList", ReleaseVersionList) &&
               bind(library, "VLVersion_GetCurrVersion", GetCurrVersion) &&
               bind(library, "VLVersion_CompareVersion", CompareVersion) &&
               bind(library, "VLVersion_PostDeviceOpenInfo", PostDeviceOpenInfo) &&
               bind(library, "VLVersion_PostDeviceCloseInfo", PostDeviceCloseInfo) &&
               bind(library, "VLVersion_PostDeviceScanCountInfo", PostDeviceScanCountInfo) &&
               bind(library, "VLVersion_PostDeviceClearRollerInfo", PostDeviceClearRollerInfo) &&
               bind(library, "VLVersion_PostDeviceHistroyCountInfo", PostDeviceHistroyCountInfo) &&
               bind(library, "VLVersion_PostDeviceRollerCountInfo", PostDeviceRollerCountInfo) &&
               bind(library, "VLVersion_PostUserOpenInfo", PostUserOpenInfo) &&
               bind(library, "VLVersion_PostUserCloseInfo", PostUserCloseInfo) &&
               bind(library, "VLVersion_PostUserLoginInfo", PostUserLoginInfo) &&
               bind(library, "VLVersion_PostUserLogoutInfo", PostUserLogoutInfo) &&
               bind(library, "VLVersion_PostDevicePaperJamInfo", PostDevicePaperJamInfo) &&
               bind(library, "VLVersion_PostDeviceLockInfo", PostDeviceLockInfo);
    }
};

VersionDll::VersionDll() : VersionDll(defaultLibraryPath()) {}

// The result of load() is not reported here. If it fails, the object still exists and its
// forwarding methods answer 1.
VersionDll::VersionDll(const std::string& libraryPath) : libraryPath_(libraryPath) {
    load();
}

// Keeps the path only and touches no library; until load() succeeds, the forwarding methods answer
// 1.
VersionDll::VersionDll(LoadLater, const std::string& libraryPath) : libraryPath_(libraryPath) {}

VersionDll::~VersionDll() {
    // Taking the pointer out first makes later calls answer 1, but a call that already holds the
    // table would still use it. So no other thread may be inside a call when the object is
    // destroyed.
    Exports* exports = exports_.exchange(nullptr);
    if (!exports) return;
    // The order matters: DestroyMgr is code inside the library and is reached through the table,
    // so the manager goes first, then the table, and the library is unloaded last.
    exports->DestroyMgr(manager_);
    manager_ = nullptr;
    delete exports;
    VLBase_DestroyDll(library_);
    library_ = nullptr;
}

std::string VersionDll::defaultLibraryPath() {
    const std::string folder = programFolder();
    // An unknown program folder gives an empty path, which load() refuses. The bare file name
    // would instead let the system loader search its own folders.
    return folder.empty() ? std::string() : folder + kLibraryFile; // never a search of other folders
}

// Returns 0 only when this call did the loading; a second call after a success answers 1 and
// changes nothing. A failed attempt leaves library_ unset, so it may be repeated. The check of
// library_ is not atomic, so only one thread at a time may call this.
int VersionDll::load() {
    if (library_ || libraryPath_.empty()) return 1;
    VLDll library = nullptr;
    if (VLBase_CreateDll(libraryPath_.c_str(), &library) != VL_OK || !library) return 1;
    auto* exports = new Exports;
    // Stays null on either failure below, a missing export or a refused creation, so that one test
    // covers the clean-up of both.
    VersionMgr manager = nullptr;
    if (exports->bindAll(library)) {
        // The result is ignored on purpose: without this export the field stays null, and
        // CancelRequests() tests for that.
        bind(library, "VLVersion_CancelRequests", exports->CancelRequests);
        // A failing code counts as no manager, whatever was written to the pointer.
        if (exports->CreateMgr(&manager) != VL_OK) manager = nullptr;
    }
    if (!manager) {
        delete exports;
        VLBase_DestroyDll(library);
        return 1;
    }
    // Published whole: a crash on another thread may post through the binding as soon as it is seen.
    library_ = library;
    // manager_ is a plain member, so it must be written before the release store below. A thread
    // that sees the table through its acquire load then also sees this manager.
    manager_ = manager;
    exports_.store(exports, std::memory_order_release);
    return 0;
}

// The list is allocated on the library's side, and callers hand it back through
// ReleaseVersionList() with its count.
int VersionDll::GetVersionList(const char* appName, const char* oemName, VersionEntry** list, int* count) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->GetVersionList(manager_, appName, oemName, list, count);
}

// The manager is not passed on, yet a loaded binding is still needed, since the function lives in
// the library.
int VersionDll::ReleaseVersionList(VersionEntry* list, int count) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->ReleaseVersionList(list, count);
}

int VersionDll::GetCurrVersion(const char* appName, const char* oemName, char* buffer, unsigned int size) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->GetCurrVersion(appName, oemName, buffer, size);
}

int VersionDll::CompareVersion(const char* version1, const char* version2, int* result) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->CompareVersion(version1, version2, result);
}

// The callback and its param go to the library as they are, so both must stay valid for as long as
// the library may call back.
int VersionDll::HttpDownload(const char* url, const char* localPath, VLHttpDownloadFunc func, void* param) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->HttpDownload(manager_, url, localPath, func, param);
}

// Takes no lock, only one atomic load, so on this side it cannot block on a thread that has
// stopped. Before load() has published the table it answers 1 and nothing is posted.
int VersionDll::PostCrashInfo(const char* appName, const char* oemName, const char* desc,
                              const char* crashFilePath, const char* exceptionAddress) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostCrashInfo(manager_, appName, oemName, desc, crashFilePath, exceptionAddress);
}

int VersionDll::CancelRequests() {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    // Two cases answer 1 here: no library loaded, or one that lacks this optional export. Callers
    // therefore cannot count on requests having been cancelled.
    if (!exports || !exports->CancelRequests) return 1;
    return exports->CancelRequests(manager_);
}

int VersionDll::PostUserFeedback(const char* appName, const char* oemName, const char* desc,
                                 const char* feedback, const char* contact) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostUserFeedback(manager_, appName, oemName, desc, feedback, contact);
}

// This and the three posts after it share one pattern: they differ only in the export called, and
// a 1 from a missing library means that nothing was sent.
int VersionDll::PostUserOpenInfo(const char* appName, const char* oemName) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostUserOpenInfo(manager_, appName, oemName);
}

int VersionDll::PostUserCloseInfo(const char* appName, const char* oemName) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostUserCloseInfo(manager_, appName, oemName);
}

int VersionDll::PostUserLoginInfo(const char* appName, const char* oemName) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostUserLoginInfo(manager_, appName, oemName);
}

int VersionDll::PostUserLogoutInfo(const char* appName, const char* oemName) {
    const Exports* exports = exports_.load(std::memory_order_acquire);
    if (!exports) return 1;
    return exports->PostUserLogoutInfo(manager_, appName, oemName);
}
