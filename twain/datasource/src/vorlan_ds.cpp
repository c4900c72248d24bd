#include "vorlan_ds.h"

#include "build_variant.h"
#include "driver_binding.h"
#include "driver_status.h"

vorlan_ds::vorlan_ds()
    : closeNotification_([this] { notifyApplication(Twpp::Msg::CloseDsReq); }),
      capabilityHost_(makeCapabilityHost(*this)) {
    capHandlers_.max_load_factor(1.0f);
    capHandlers_.rehash(8);
    capFlags_.max_load_factor(1.0f);
    capFlags_.rehash(8);
}

vorlan_ds::~vorlan_ds() {
    flowRecord_.reset();
    closeNotification_.join();
    releaseKeptImage();
    releaseScanner();
    if (countsAsOpen_) vlds::noteInstanceClosed();
}

const Twpp::Identity& vorlan_ds::defaultIdentity() {
    return vlds::sourceIdentity();
}

void vorlan_ds::releaseKeptImage() {
    keptImage_.reset();
    keptOffset_ = 0;
}

bool vorlan_ds::discardHeadImage() {
    if (!scanner_) return false;
    vlds::ImageRef image(scanner_->takeImage(vlsane::KindNative));
    if (!image) return false;
    scanner_->removeImage(image.get());
    return true;
}

void vorlan_ds::dropPendingImages() {
    releaseKeptImage();
    if (!scanner_) return;
    for (std::int32_t pending = scanner_->imageCount(0); pending > 0; --pending)
        if (!discardHeadImage()) break;
}

void vorlan_ds::stopScanOnRequest() {
    if (scanStatus_.load() == ScanScanning) stopRequested_ = true;
    scanner_->stopScan();
}

// Unregisters the event callback first: once setEventCallback returns, no event runs any more.
void vorlan_ds::releaseScanner() {
    if (!scanner_) return;
    scanner_->setEventCallback(nullptr, nullptr);
    scanner_.reset();
}

void vorlan_ds::adoptScanner(vlsane::ScannerInterface* opened) {
    releaseScanner();
    scanner_.reset(opened);
}

Twpp::Result vorlan_ds::noImageResult() const {
    return Twpp::Result::failure(vlds::driverStatusToCondition(scanner_ ? scanner_->lastError() : 0));
}

Twpp::ConditionCode vorlan_ds::scanStopCondition() const {
    using Twpp::ConditionCode;
    // The driver notes the fault before it ends the run, so the reason is there once the queue has
    // run dry, whether or not its event has been handled yet.
    const ConditionCode condition = vlds::driverStatusToCondition(scanner_ ? scanner_->lastError() : 0);
    switch (condition) {
    case ConditionCode::PaperJam:
    case ConditionCode::PaperDoubleFeed:
    case ConditionCode::CheckDeviceOnline:
        return condition;
    default:
        return ConditionCode::Success;
    }
}
