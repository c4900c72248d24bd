// DG_CONTROL / DAT_IDENTITY / MSG_OPENDS and MSG_CLOSEDS: loading the driver, opening the scanner
// with its not-ready retries, the debug switches, and closing.
#include "vorlan_ds.h"

#include "build_variant.h"
#include "debug_config.h"
#include "driver_binding.h"
#include "driver_log.h"
#include "driver_status.h"
#include "text_codec.h"

#include <running_program.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Retries of open_scanner while the driver answers "not ready", 5 ms apart.
constexpr int kMaxNotReadyRetries = 100;
constexpr auto kNotReadyPause = std::chrono::milliseconds(5);
// The host program for which the double-feed check defaults to mode 2.
constexpr const char* kDoubleCheckHost = "devudazo.exe";

// The host program's name compared with and without the ".exe" its Windows build carried.
bool isDoubleCheckHost(const std::string& name) {
    const std::string host = kDoubleCheckHost;
    return vlds::equalsIgnoringCase(name, host) ||
           vlds::equalsIgnoringCase(name, host.substr(0, host.size() - 4));
}

} // namespace

// DG_CONTROL / DAT_IDENTITY / MSG_OPENDS
Twpp::Result vorlan_ds::identityOpenDs(const Twpp::Identity&, Twpp::Identity&) {
    using namespace vlds;
    if (!driverExportsPresent()) loadScannerDriver();
    if (!driverExportsPresent()) return Twpp::Result::failure(Twpp::ConditionCode::Bummer);

    releaseScanner();
    vlsane_open_scanner_fn openScanner = openScannerEntry();
    vlsane::ScannerInterface* opened = nullptr;
    int status = openScanner(kDeviceId, &opened, false);
    adoptScanner(opened);
    int retries = 0;
    while (status == vlsane::StatusNotReady && retries < kMaxNotReadyRetries) {
        if (retries == 0) logFormat(kLogInfo, L"Driver is not ready, we wait ... \r\n");
        std::this_thread::sleep_for(kNotReadyPause);
        ++retries;
        opened = nullptr;
        status = openScanner(kDeviceId, &opened, retries == kMaxNotReadyRetries);
        adoptScanner(opened);
    }
    if (retries > 1) {
        const int reported = status == vlsane::StatusNotReady ? kMaxNotReadyRetries + 1 : retries;
        logFormat(kLogWait, L"OpenDS: wait and try %d times.\r\n", reported);
    }
    if (!scanner_) {
        logFormat(kLogError, L"OpenDS(%04x) error: %d\r\n", static_cast<unsigned>(kDeviceId & 0xFFFF),
                  status);
        unloadDriverIfUnused();
        return Twpp::Result::failure(driverStatusToCondition(status));
    }

    scanner_->setEventCallback(&vorlan_ds::onScannerEvent, this);
    noteInstanceOpened();
    countsAsOpen_ = true;

    if (readTwainAppSetting("flow") == 1) flowRecord_ = std::make_unique<vlsane::ImageParams>();
    logAllTriple_ = readTwainAppSetting("log-all-triple") == 1;
    closeNotification_.setMode(readTwainAppSetting("notify-close"));
    doubleCheckMode_ = readTwainAppSetting("double-check");
    if (doubleCheckMode_ == 0) doubleCheckMode_ = isDoubleCheckHost(vl::runningProgramName()) ? 2 : 1;
    logFormat(kLogInfo, L"Double check mode = %d\r\n", doubleCheckMode_);

    compression_ = 0;
    registerStandardCaps();

    fileXfer_.format = TWFF_BMP;
    scanStatus_ = ScanIdle;
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS
Twpp::Result vorlan_ds::identityCloseDs(const Twpp::Identity&, Twpp::Identity&) {
    closeNotification_.join();
    if (scanner_) {
        scanner_->setEventCallback(nullptr, nullptr);
        scanner_->closeUi();
    }
    // An event that arrived before the callback was cleared may have started one more thread.
    closeNotification_.join();
    releaseKeptImage();
    releaseScanner();
    if (countsAsOpen_) {
        countsAsOpen_ = false;
        vlds::noteInstanceClosed();
    }
    scanStatus_ = ScanNone;
    return Twpp::Result::success();
}
