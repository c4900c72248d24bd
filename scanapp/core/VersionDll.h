// The run-time binding of the version library: loads libVLVersion.so from the program's folder, binds
// its exports by name, creates one manager and forwards the application's calls. When the library,
// any of the 24 exports or the manager is missing, the binding stays unloaded and every forwarder
// answers 1 without calling anything.
//
// Threads: built, loaded and destroyed on the GUI thread; PostCrashInfo runs on the crashing thread,
// HttpDownload, GetVersionList and PostUserFeedback on the workers of the download and busy dialogs
// (CancelRequests ends the latter two from the GUI thread); the binding keeps no state calls change.
#pragma once

#include "VLBase.h"
#include "VLVersion.h"

#include <atomic>
#include <string>

class VersionDll {
public:
    // Loads libVLVersion.so beside the running program.
    VersionDll();
    // Loads the given library file instead (tests).
    explicit VersionDll(const std::string& libraryPath);
    // Unloaded until load() is called: a program loads the binding once its window is drawn, so
    // that the manager's first request to the server (and the HTTP library it loads) does not delay
    // the window.
    struct LoadLater {};
    explicit VersionDll(LoadLater, const std::string& libraryPath = defaultLibraryPath());
    ~VersionDll();
    VersionDll(const VersionDll&) = delete;
    VersionDll& operator=(const VersionDll&) = delete;

    // 0 when loaded now; 1 when already loaded or anything is missing (then unloaded).
    int load();
    bool isLoaded() const { return library_ != nullptr; }

    // The library beside the running program; empty when the program's folder is unknown.
    static std::string defaultLibraryPath();

    // Forwarders: the library's result, or 1 when unloaded.
    int GetVersionList(const char* appName, const char* oemName, VersionEntry** list, int* count);
    int ReleaseVersionList(VersionEntry* list, int count);
    int GetCurrVersion(const char* appName, const char* oemName, char* buffer, unsigned int size);
    int CompareVersion(const char* version1, const char* version2, int* result);
    int HttpDownload(const char* url, const char* localPath, VLHttpDownloadFunc func, void* param);
    // Ends the version-list and feedback requests under way on other threads; 1 when unloaded or the
    // library cannot cancel (the requests then run to their time limit).
    int CancelRequests();
    int PostCrashInfo(const char* appName, const char* oemName, const char* desc, const char* crashFilePath,
                      const char* exceptionAddress);
    int PostUserFeedback(const char* appName, const char* oemName, const char* desc, const char* feedback,
                         const char* contact);
    int PostUserOpenInfo(const char* appName, const char* oemName);
    int PostUserCloseInfo(const char* appName, const char* oemName);
    int PostUserLoginInfo(const char* appName, const char* oemName);
    int PostUserLogoutInfo(const char* appName, const char* oemName);

private:
    struct Exports;

    std::string libraryPath_;
    VLDll library_ = nullptr;
    std::atomic<Exports*> exports_{nullptr}; // set once the manager is made, before any other field
    VersionMgr manager_ = nullptr;
};
