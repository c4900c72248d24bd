// The driver library loaded, used and unloaded again, as a data source does at every open and close:
// what the library kept for its pages goes with it. This program does not link the library, so that
// unloading it really unmaps it.
#include <sane_driver.h>
#include <sane_testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>

namespace {

// An A4 colour page at 300 dpi: a template of about 26 MB, mapped on its own (more than the
// threads' stacks and arenas of a few MB that the C library keeps).
constexpr std::size_t kPageBytes = std::size_t(20) << 20;

// Anonymous private mappings of at least a page's bytes in the process.
int pageSizedMappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long inode = 1;
        fields >> range >> perms >> offset >> device >> inode;
        if (inode != 0 || perms.compare(0, 2, "rw") != 0) continue;
        std::string path;
        fields >> path;
        if (!path.empty()) continue; // the heap, the stacks
        const auto dash = range.find('-');
        const unsigned long start = std::stoul(range.substr(0, dash), nullptr, 16);
        const unsigned long end = std::stoul(range.substr(dash + 1), nullptr, 16);
        if (end - start >= kPageBytes) ++count;
    }
    return count;
}

// One open of the library: a scan of one page, its image taken and released, the scanner closed.
void scanOnePageWithAFreshLoad() {
    void* library = ::dlopen(VL_PROGRAM_DIR "/libvlsane.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto initialize = reinterpret_cast<vlsane_initialize_fn>(::dlsym(library, VLSANE_INITIALIZE_NAME));
    const auto openScanner =
        reinterpret_cast<vlsane_open_scanner_fn>(::dlsym(library, VLSANE_OPEN_SCANNER_NAME));
    const auto uninitialize =
        reinterpret_cast<vlsane_uninitialize_fn>(::dlsym(library, VLSANE_UNINITIALIZE_NAME));
    const auto waitIdle = reinterpret_cast<int (*)(int)>(::dlsym(library, "vlsane_test_wait_idle"));
    ASSERT_TRUE(initialize && openScanner && uninitialize && waitIdle);

    ASSERT_EQ(initialize(0), 0);
    vlsane::ScannerInterface* scanner = nullptr;
    EXPECT_EQ(openScanner(vlsane::DeviceIdR700, &scanner, false), 0);
    if (scanner) {
        EXPECT_EQ(scanner->startScan(), 0);
        EXPECT_EQ(waitIdle(10000), 0);
        vlsane::ScannedImage* image = scanner->takeImage(vlsane::KindNative);
        EXPECT_NE(image, nullptr);
        if (image) {
            EXPECT_GE(image->totalSize(), kPageBytes);
            scanner->removeImage(image);
            image->release();
        }
        scanner->release();
    }
    uninitialize(0);
    EXPECT_EQ(::dlclose(library), 0);
}

TEST(DriverUnload, WhatTheLibraryKeptForItsPagesGoesWithIt) {
    const char* folder = std::getenv("TMPDIR");
    const std::string config = std::string(folder && *folder ? folder : "/tmp") + "/vlsane-unload.json";
    std::ofstream(config) << R"({"timing": {"pagesPerMinute": 0}, "devices": [{"name": "VORLASCAN R700",
        "deviceId": "0x6B1E0700", "online": true,
        "pages": {"count": 1, "widthMm": 210, "heightMm": 297, "resolution": 300, "bits": 24}}]})";
    ::setenv("VLSANE_CONFIG", config.c_str(), 1);

    const int before = pageSizedMappings();
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        scanOnePageWithAFreshLoad();
        EXPECT_EQ(pageSizedMappings(), before) << "a page-sized block outlived the library";
    }
}

} // namespace
