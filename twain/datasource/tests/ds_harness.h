// A TWAIN application for the tests: opens the manager of the test run on a queue window and drives
// the built data source with the simulated scanner behind it. The manager is ours (libtwaindsm.so
// of the program folder) or one that is not ours (foreign_manager.h), as $VL_TEST_DSM names it.
// Every DSM memory block is counted, so a test can check that none is left over.
#pragma once

#include "VLQueueWindow.h"
#include "sane_testing.h"
#include "twain_protocol.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace dstest {

// The build of the data source that this test program drives, named by the build system per test
// program: vorlantwain700 (64-bit), vorlantwain600 and vorlantwain500 (32-bit).
constexpr const char* kDataSourceName = VL_TEST_DS_NAME;
constexpr const char* kSeries = VL_TEST_DS_SERIES;
constexpr std::uint32_t kDeviceId = VL_TEST_DS_DEVICE_ID;
constexpr const char* kBuildNumber = VL_TEST_DS_BUILD_NUMBER;
constexpr const char* kDriverPathValue = VL_TEST_DS_REGISTRY_VALUE;

// A field of a TWAIN record as a value. The records are packed to 2 bytes, so a 4-byte field may sit
// at a misaligned address, where GoogleTest's assertions, which take their arguments by reference,
// must not bind.
template <class T>
T fieldValue(T field) {
    return field;
}

// "VORLASCAN R700": the scanner of the build's series, as the simulated scanner names it.
std::string deviceName();
// "VORLASCAN R700 TWAIN": the product name of the build's identity.
std::string productName();
// "0x6B1E0700": the build's device id as the driver journal writes it.
std::string deviceIdText();
// A copy, in the test's temporary folder, of a scanner configuration written for the R700 whose
// device is the scanner of the build under test (its name and device id replaced).
std::string configurationForThisBuild(const std::string& path);

// What the simulated scanner is configured with (one device, of the build's series).
struct ScannerSetup {
    int pages = 2;
    double widthMm = 60;
    double heightMm = 80;
    int resolution = 100;
    int bits = 24;
    bool online = true;
    bool fileImages = false;             // the driver writes file images to disk (else bytes)
    std::string settingsAction = "scan"; // scan | accept | cancel | none
    int settingsDelayMs = 20;
    std::string customData;
    std::string statuses = "{}"; // the "statuses" object: configured answers of driver calls
    std::string deviceMembers;   // more members of the device object ("features", "options"), as JSON
};

// Writes the configuration into the test's temporary folder and names it in $VLSANE_CONFIG.
void configureScanner(const ScannerSetup& setup);
// Points the build's registry value (DriverPath64, DriverPath) at a folder (default: the program folder with
// the driver).
void registerDriverFolder(const std::string& folder);
void removeDriverRegistration();
// Writes debug.cfg where the source reads it.
void writeDebugConfig(const std::string& text);

std::string journal();
void clearJournal();
bool journalHas(const std::string& text);
int journalCount(const std::string& text);

// The manager of a test run, named by $VL_TEST_DSM: "ours" (the default; our manager, whose memory
// is the platform's global memory, not zero-filled: the tracker hands it filled with kDirtyByte),
// "opaque" (a manager that is not ours, whose handles are indexes
// into a table and whose locks answer a pointer of their own: table_memory.h) or "calloc" (a manager
// that is not ours, allocating with calloc and locking by answering the handle itself, as the
// manager that most Linux TWAIN applications load does).
enum class ManagerStyle { Ours, Opaque, Calloc };
constexpr std::uint8_t kDirtyByte = 0xA5;
ManagerStyle managerStyle();

// The DSM memory of the run's manager, used by the source (handed over with DAT_ENTRYPOINT) and by
// the test application alike. Every block is counted while it lives; a free or lock of a handle the
// manager did not hand out, a double free, an unlock without a lock and a free of a locked block
// are errors, which the fixture's tear-down reports.
class MemoryTracker {
public:
    static TW_HANDLE allocate(TW_UINT32 size);
    static void free(TW_HANDLE handle);
    static TW_MEMREF lock(TW_HANDLE handle);
    static void unlock(TW_HANDLE handle);
    static std::size_t liveBlocks();
    static std::size_t lockedBlocks();
    static std::size_t lockCount(TW_HANDLE handle);
    // The locks ever taken of a live block.
    static std::size_t locksTaken(TW_HANDLE handle);
    // The size a live block was allocated with: what the manager knows, for the test's own reading.
    static std::uint32_t blockSize(TW_HANDLE handle);
    static std::vector<std::string> errors();
};

// An application's block of the given bytes, in the run's manager memory.
TW_HANDLE applicationBlock(const void* bytes, std::size_t size);

class TwainApp {
public:
    TwainApp();
    ~TwainApp();
    TwainApp(const TwainApp&) = delete;
    TwainApp& operator=(const TwainApp&) = delete;

    // Opens the build's source; after success the source's DSM memory is tracked.
    TW_UINT16 openSource();
    TW_UINT16 closeSource();
    bool isOpen() const { return m_open; }

    // A call to the open source through the manager.
    TW_UINT16 call(TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // DAT_STATUS of the source (or of the manager when no source is open).
    TW_UINT16 condition();
    TW_UINT16 dsmCall(TW_UINT16 dat, TW_UINT16 msg, void* data);

    TW_UINT16 enable(bool showUi);
    TW_UINT16 enableUiOnly();
    TW_UINT16 disable();
    // MSG_PROCESSEVENT once: the notification it delivers, MSG_NULL when none.
    TW_UINT16 processEvent(TW_UINT16* returnCode = nullptr);
    // Waits (bounded) until a notification is announced to the window, then takes it.
    TW_UINT16 waitForNotification(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::size_t queuedWindowMessages() const { return m_window.queued(); }

    TW_UINT16 pendingCount();
    TW_UINT16 endXfer(TW_UINT16* count = nullptr);
    // Sets a UInt16 capability with a OneValue.
    TW_UINT16 setUInt16Cap(TW_UINT16 cap, TW_UINT16 value);

    // DAT_IMAGENATIVEXFER: the DIB bytes (the handle is freed here).
    TW_UINT16 nativeTransfer(std::vector<std::uint8_t>& dib);

    const TW_IDENTITY& source() const { return m_source; }
    const TW_IDENTITY& identity() const { return m_identity; }

private:
    void* m_managerLibrary = nullptr;
    DSMENTRYPROC m_dsmEntry = nullptr;
    VLQueueWindow m_window;
    VLWindow* m_windowHandle = nullptr;
    TW_IDENTITY m_identity{};
    TW_IDENTITY m_source{};
    bool m_dsmOpen = false;
    bool m_open = false;
};

// Per test: private user folders, temporary folder and registry file, a configured scanner and driver
// registration; the test opens the source itself.
class DataSourceTest : public PrivateFoldersTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void openWith(const ScannerSetup& setup);
    TwainApp app;
};

// The BMP bytes the driver hands for its next native image, read directly from the driver.
std::vector<std::uint8_t> readAll(const std::string& path);

} // namespace dstest
