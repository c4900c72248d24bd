/*
 * Asks VLVersion about one application, found by its application and brand names, and tests the
 * registered path against the file system. programFile's path feeds lookUpApplication, and
 * waitForApplicationEnd repeats the isRunning question with a pause after each yes.
 */
#include "InstalledApplication.h"

#include <VLVersion.h>

#include <chrono>
#include <climits>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vlupgrade {

VersionLibraryApplication::VersionLibraryApplication(std::string appName, std::string oemName)
    : appName_(std::move(appName)), oemName_(std::move(oemName)) {}

bool VersionLibraryApplication::isRunning() {
    int running = 0;
    VLVersion_GetAppStatus(appName_.c_str(), oemName_.c_str(), &running);
    // The call's own result is not looked at: with any status but 1, also the initial 0, the
    // application counts as not running.
    return running == 1;
}

void VersionLibraryApplication::start() {
    VLVersion_RunApp(appName_.c_str(), oemName_.c_str());
}

std::string VersionLibraryApplication::programFile() {
    // The library answers no path longer than PATH_MAX - 1 bytes.
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    if (VLVersion_GetAppPath(appName_.c_str(), oemName_.c_str(), buffer.data(),
                             static_cast<unsigned>(buffer.size())) != 0)
        return {};
    return buffer.data();
}

ApplicationLookup lookUpApplication(const std::string& programFile) {
    if (programFile.empty()) return ApplicationLookup::NotRegistered;
    struct stat info {};
    // A directory can pass the X_OK test too, so the file type is checked first; stat follows
    // links, so a link to a program is Found.
    if (::stat(programFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(programFile.c_str(), X_OK) != 0)
        return ApplicationLookup::Missing;
    return ApplicationLookup::Found;
}

void waitForApplicationEnd(const std::function<bool()>& isRunning, const std::function<void()>& pause) {
    while (isRunning())
        pause();
}

void pauseBetweenStatusChecks() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace vlupgrade
