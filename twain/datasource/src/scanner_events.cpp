// Events the driver sends on its own thread: scan end and stop, a scan started from the settings
// interface, and the closing of that interface (whose close request is the CloseNotification's).
#include "vorlan_ds.h"

#include "driver_log.h"
#include "trace_names.h"

namespace {

// Event-0 callbacks since the last logged event, counted per process.
std::atomic<unsigned> g_pageEvents{0};

std::wstring currentStateName(const vorlan_ds& ds) {
    return vlds::stateName(static_cast<std::uint16_t>(ds.state()));
}

} // namespace

int vorlan_ds::onScannerEvent(int event, void* context) {
    try {
        if (context) static_cast<vorlan_ds*>(context)->handleScannerEvent(event);
    } catch (...) {
        // Nothing may leave into the driver's thread.
    }
    return 0;
}

void vorlan_ds::handleScannerEvent(int event) {
    using namespace vlds;
    if (event == vlsane::EventPageQueued) {
        g_pageEvents.fetch_add(1);
        return;
    }
    const unsigned pages = g_pageEvents.exchange(0);
    const unsigned long thread = currentThreadId();
    if (pages == 0)
        logFormat(kLogDebug, L"[%lx]handle_scanner_event(0x%x)\r\n", thread, static_cast<unsigned>(event));
    else
        logFormat(kLogDebug, L"[%lx]handle_scanner_event(0x0 +%d)\r\nds::eventProcess(0x%x)\r\n", thread,
                  static_cast<int>(pages), static_cast<unsigned>(event));

    switch (event) {
    case vlsane::EventScanEnded:
        stopRequested_ = false;
        scanStatus_ = ScanEnded;
        return;
    case vlsane::EventScanStopped:
        // A stop the application asked for ends its batch; only another stop counts as a failed scan,
        // after which some end-of-scan refusals are softened (call_trace.cpp).
        scanStatus_ = stopRequested_.exchange(false) ? ScanEnded : ScanStopped;
        return;
    case vlsane::EventScanFault:
    case vlsane::EventDeviceLost:
        stopRequested_ = false;
        scanStatus_ = ScanStopped;
        return;
    case vlsane::EventSettingsScan: {
        if (!scanner_) return;
        scanner_->prepareScan(nullptr, indicators_);
        scanStatus_ = ScanScanning;
        const int error = scanner_->startScan();
        if (error == 0) {
            notifyApplication(Twpp::Msg::XferReady);
            return;
        }
        logFormat(kLogInfo, L"[%lx - %ls]Fatal: start scanning from setting UI failed with error %d\r\n",
                  thread, currentStateName(*this).c_str(), error);
        scanStatus_ = ScanStopped;
        if (uiOnly_) {
            const Twpp::ReturnCode rc = notifyApplication(Twpp::Msg::CloseDsReq);
            if (rc != Twpp::ReturnCode::Success) {
                logFormat(kLogInfo,
                          L"[%lx - %ls]Warning: notifyCloseCancel failed with error %d after start scanning "
                          L"failed\r\n",
                          thread, currentStateName(*this).c_str(), static_cast<int>(rc));
                return;
            }
        }
        scanStatus_ = ScanIdle;
        return;
    }
    case vlsane::EventSettingsClosed:
        if (scanner_) scanner_->closeUi();
        closeNotification_.settingsClosed();
        return;
    default:
        return;
    }
}
