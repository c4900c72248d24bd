#include "InstalledApplication.h"

#include <VLVersion.h>

#include <chrono>
#include <thread>
#include <utility>

namespace vlupgrade {

VersionLibraryApplication::VersionLibraryApplication(std::string appName, std::string oemName)
    : appName_(std::move(appName)), oemName_(std::move(oemName)) {}

bool VersionLibraryApplication::isRunning() {
    int running = 0;
    VLVersion_GetAppStatus(appName_.c_str(), oemName_.c_str(), &running);
    return running == 1;
}

void VersionLibraryApplication::start() {
    VLVersion_RunApp(appName_.c_str(), oemName_.c_str());
}

void waitForApplicationEnd(const std::function<bool()>& isRunning, const std::function<void()>& pause) {
    while (isRunning())
        pause();
}

void pauseBetweenStatusChecks() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace vlupgrade
