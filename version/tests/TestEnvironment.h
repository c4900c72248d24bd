// What the version tests share: pointing the library at the fake server, a fake sysfs tree for the
// network adapters, files, and a manager whose switches have arrived.
#pragma once

#include "FakeVersionServer.h"

#include <VLVersion.h>

#include <gtest/gtest.h>
#include <private_logger.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>

// Makes the library's requests go to address.
void pointLibraryAt(const std::string& address);
// Makes a whole request (and a stalled download) fail after about a second.
void useShortTimeLimit();

std::string newTempFolder();
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

// Polls condition for at most twenty seconds.
bool waitUntil(const std::function<bool()>& condition);

// A sysfs tree with network adapters; the library reads it while the object lives.
class FakeSysfs {
public:
    FakeSysfs();
    ~FakeSysfs();
    void addAdapter(const std::string& name, int ifindex, const std::string& address, bool physical);

private:
    std::string root_;
};

// The MAC and localid of the fixture's one physical adapter 52:54:00:12:34:56.
inline constexpr const char* kFixtureMac = "52-54-00-12-34-56";
inline constexpr const char* kFixtureLocalid = "1cf510fda2bda2820656cfc8f92a0f9d";

// A fake server, a fake sysfs tree with one physical adapter, and a manager made against them.
// In private user folders, temporary folder and registry file, with the base library's log there.
class VersionServerTest : public PrivateLoggerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the manager and waits until its worker has stored switches that are not all off.
    void createManagerWithSwitches();
    // Destroys the manager now (the fixture then has none).
    void destroyManager();

    FakeVersionServer server;
    FakeSysfs sysfs;
    VersionMgr mgr = nullptr;
};
