/*
 * Writes a dump when the process crashes and reports it through the version binding. The handler
 * is static and receives no object, so it works from file-level globals. The constructor fills
 * these before it registers the handler, and the destructor clears only the binding.
 */
#include "CrashReport.h"

#include "VersionDll.h"

#include <TextBuffer.h>
#include <VLBase.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace {

// What the handler needs, prepared before any crash: the binding (cleared before it is deleted) and
// the dump's path.
std::atomic<VersionDll*> g_binding{nullptr};
std::string g_dumpPath;
const char* g_appName = "";
const char* g_brandName = "";

} // namespace

std::string logFolder() {
    return readGrowingBuffer([](char* buffer, unsigned int length) {
        // A text that leaves no spare byte after its terminator counts as cut off: with length 16,
        // 14 characters fit and 15 make the buffer grow.
        return VLBase_GetLogFilePath(buffer, length) == 0 &&
                       std::char_traits<char>::length(buffer) + 1 < length
                   ? FitResult::Fits
                   : FitResult::TooSmall;
    });
}

CrashReport::CrashReport(VersionDll* binding, const char* appName, const char* brandName) {
    g_dumpPath = logFolder() + "crash.dmp";
    g_appName = appName;
    g_brandName = brandName;
    g_binding.store(binding);
    VLBase_RegisterCrashFunc(&CrashReport::handle, nullptr);
}

CrashReport::~CrashReport() {
    g_binding.store(nullptr);
}

void CrashReport::handle(void* exceptionAddress, void*) {
    // Without a dump on disk there is nothing to post, so a failure ends here.
    if (g_dumpPath.empty() || VLBase_MakeCrashFile(g_dumpPath.c_str()) != 0) return;
    VersionDll* binding = g_binding.load();
    if (!binding) return;
    char address[32];
    std::snprintf(address, sizeof address, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(exceptionAddress));
    binding->PostCrashInfo(g_appName, g_brandName, "crash", g_dumpPath.c_str(), address);
}
