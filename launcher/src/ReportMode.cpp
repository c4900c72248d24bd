#include "ReportMode.h"

#include <VLVersion.h>

namespace vlupgrade {

void postReport(LauncherMode mode, const LauncherOptions& options) {
    if (mode != LauncherMode::PostInstallInfo && mode != LauncherMode::PostUninstallInfo) return;
    VersionMgr manager = nullptr;
    if (VLVersion_CreateMgr(&manager) != 0 || !manager) return;
    const char* app = options.appName.c_str();
    const char* oem = options.oemName.c_str();
    const char* desc = options.desc.c_str();
    if (mode == LauncherMode::PostInstallInfo)
        VLVersion_PostInstallInfo(manager, app, oem, desc);
    else
        VLVersion_PostUninstallInfo(manager, app, oem, desc);
    // Waits for the manager's worker, which may still be asking for the server's switches.
    VLVersion_DestroyMgr(manager);
}

} // namespace vlupgrade
