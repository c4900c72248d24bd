/*
 * Sets up a test's surroundings through environment variables and temporary files, since the
 * library takes its server, time limit and adapter tree from VLVERSION_ variables. The fixture's
 * members come up first: the fake server has its port and the fake sysfs its folders before SetUp
 * runs. SetUp then publishes the address and adds two adapters, and a manager is created after
 * that. TearDown destroys the manager while both members still exist.
 */
#include "TestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

void pointLibraryAt(const std::string& address) {
    setenv("VLVERSION_SERVER", address.c_str(), 1);
    // Generous for a loaded machine; the tests of the limit itself shorten it.
    setenv("VLVERSION_TIMEOUT_MS", "20000", 1);
}

void useShortTimeLimit() {
    setenv("VLVERSION_TIMEOUT_MS", "1000", 1);
}

std::string newTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : "/tmp";
    // A root of "/tmp//" becomes "/tmp", while "/" alone is kept by the size check.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string pattern = root + "/vlversion.XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a null
    // byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp");
    return buffer.data();
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool waitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, for a condition that came true during the final sleep.
    return condition();
}

FakeSysfs::FakeSysfs() : root_(newTempFolder()) {
    // mkdir makes one level at a time, so "class" has to exist before "class/net".
    mkdir((root_ + "/class").c_str(), 0755);
    mkdir((root_ + "/class/net").c_str(), 0755);
    mkdir((root_ + "/devices").c_str(), 0755);
    setenv("VLVERSION_SYSFS_ROOT", root_.c_str(), 1);
}

// The tree stays in the test's private temporary folder, which the test runner removes.
FakeSysfs::~FakeSysfs() {
    unsetenv("VLVERSION_SYSFS_ROOT");
}

void FakeSysfs::addAdapter(const std::string& name, int ifindex, const std::string& address, bool physical) {
    std::string folder = root_ + "/class/net/" + name;
    mkdir(folder.c_str(), 0755);
    writeWholeFile(folder + "/ifindex", std::to_string(ifindex) + "\n");
    writeWholeFile(folder + "/address", address + "\n");
    // Two digits and a separator per byte, with no separator after the last: 17 characters give
    // (17 + 1) / 3 = 6 bytes.
    size_t bytes = address.empty() ? 0 : (address.size() + 1) / 3;
    writeWholeFile(folder + "/addr_len", std::to_string(bytes) + "\n");
    if (!physical) return;
    std::string device = root_ + "/devices/" + name;
    mkdir(device.c_str(), 0755);
    // The "device" link is what sets a physical adapter apart here; a virtual one such as "lo"
    // returns before it.
    if (symlink(device.c_str(), (folder + "/device").c_str()) != 0) throw std::runtime_error("symlink");
}

void VersionServerTest::SetUp() {
    PrivateLoggerTest::SetUp();
    pointLibraryAt(server.address());
    sysfs.addAdapter("lo", 1, "00:00:00:00:00:00", false);
    sysfs.addAdapter("eth0", 2, "52:54:00:12:34:56", true);
}

void VersionServerTest::TearDown() {
    destroyManager();
}

void VersionServerTest::createManagerWithSwitches() {
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    // The manager exists before its switches do, so the poll reads the configuration again until
    // one of the three is on.
    ASSERT_TRUE(waitUntil([&] {
        VersionServerConfig config{};
        VLVersion_GetServerConfig(mgr, &config);
        return config.crashReport || config.usageReport || config.deviceInfo;
    }));
}

void VersionServerTest::destroyManager() {
    if (mgr) {
        EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
    }
    mgr = nullptr;
}
