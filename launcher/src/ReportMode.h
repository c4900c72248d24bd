// The two modes without a window: one installation or removal record sent to the version server.
#pragma once

#include "LauncherOptions.h"

namespace vlupgrade {

// Sends the record of mode (PostInstallInfo or PostUninstallInfo) on this thread through a
// VLVersion manager made for it. Nothing is sent when no manager can be made; the server's answer
// is not looked at.
void postReport(LauncherMode mode, const LauncherOptions& options);

} // namespace vlupgrade
