// The application's crash handler: once registered, a crash writes crash.dmp into the log folder
// and posts it with the crash address through the version binding.
#pragma once

#include <string>

class VersionDll;

// The log folder of the base library, with its final separator.
std::string logFolder();

// Registers the handler for the binding on construction; lets go of the binding on destruction (the
// binding must outlive it), after which a crash writes the dump without posting it.
class CrashReport {
public:
    // appName, brandName: the names the version server knows the application by (kept as given).
    CrashReport(VersionDll* binding, const char* appName, const char* brandName);
    ~CrashReport();
    CrashReport(const CrashReport&) = delete;
    CrashReport& operator=(const CrashReport&) = delete;

    // The handler the base library calls on the crashing thread.
    static void handle(void* exceptionAddress, void* param);
};
