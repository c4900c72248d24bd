// The installed scanning application as the upgrade sees it: whether it runs, and starting it.
#pragma once

#include <functional>
#include <string>

namespace vlupgrade {

class InstalledApplication {
public:
    virtual ~InstalledApplication() = default;
    virtual bool isRunning() = 0;
    virtual void start() = 0;
    // The program file the installation registered; empty when none is registered.
    virtual std::string programFile() = 0;
};

// Whether there is an application to wait for and to start again, by its registered program file.
enum class ApplicationLookup { Found, NotRegistered, Missing };
ApplicationLookup lookUpApplication(const std::string& programFile);

// The application that VLVersion finds for the application and brand names.
class VersionLibraryApplication : public InstalledApplication {
public:
    VersionLibraryApplication(std::string appName, std::string oemName);
    bool isRunning() override;
    void start() override;
    std::string programFile() override;

private:
    std::string appName_;
    std::string oemName_;
};

// Returns once isRunning answers false, calling pause between two questions. No limit.
void waitForApplicationEnd(const std::function<bool()>& isRunning, const std::function<void()>& pause);

// The pause between two questions while the application is still running.
void pauseBetweenStatusChecks();

} // namespace vlupgrade
