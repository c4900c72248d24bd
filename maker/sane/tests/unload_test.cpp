// The driver library loaded, used and unloaded again, as a data source does at every open and close:
// what the library kept for its pages goes with it. This program does not link the library, so that
// unloading it really unmaps it.
#include <sane_driver.h>
#include <file_flags.h>
#include <sane_testing.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One open of the library: a scan of one page, its image taken and released, the scanner closed.
// *body: where the page's first rows lay, in what the library keeps for the pages of that shape.
void scanOnePageWithAFreshLoad(const void** body) {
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
            std::uint32_t length = 1;
            *body = image->chunkAt(image->totalSize() / 4, &length); // far below the marks on top
            EXPECT_NE(*body, nullptr);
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
    // A4 colour pages at 150 dpi: 6.5 MB a page, whose kept rows are mapped on their own.
    const std::string config = std::string(folder && *folder ? folder : "/tmp") + "/vlsane-unload.json";
    std::ofstream(config) << R"({"timing": {"pagesPerMinute": 0}, "devices": [{"name": "VORLASCAN R700",
        "deviceId": "0x6B1E0700", "online": true,
        "pages": {"count": 1, "widthMm": 210, "heightMm": 297, "resolution": 150, "bits": 24}}]})";
    ::setenv("VLSANE_CONFIG", config.c_str(), 1);

    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        const void* body = nullptr;
        scanOnePageWithAFreshLoad(&body);
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(vl::testing::isMapped(body)) << "the page's rows outlived the library";
    }
}

} // namespace
