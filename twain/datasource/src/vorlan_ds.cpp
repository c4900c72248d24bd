#include "vorlan_ds.h"

#include "build_variant.h"
#include "driver_binding.h"
#include "driver_status.h"

vorlan_ds::vorlan_ds()
    : closeNotification([this] { notifyApplication(Twpp::Msg::CloseDsReq); }),
      m_capabilityHost(makeCapabilityHost(*this)) {
    capHandlers.max_load_factor(1.0f);
    capHandlers.rehash(8);
    capFlags.max_load_factor(1.0f);
    capFlags.rehash(8);
}

vorlan_ds::~vorlan_ds() {
    flowRecord.reset();
    closeNotification.join();
    releaseKeptImage();
    releaseScanner();
    if (m_countsAsOpen) vlds::noteInstanceClosed();
}

const Twpp::Identity& vorlan_ds::defaultIdentity() {
    return vlds::sourceIdentity();
}

void vorlan_ds::releaseKeptImage() {
    keptImage.reset();
    keptOffset = 0;
}

bool vorlan_ds::discardHeadImage() {
    if (!scanner) return false;
    vlds::ImageRef image(scanner->takeImage(vlsane::KindNative));
    if (!image) return false;
    scanner->removeImage(image.get());
    return true;
}

void vorlan_ds::dropPendingImages() {
    releaseKeptImage();
    if (!scanner) return;
    for (std::int32_t pending = scanner->imageCount(0); pending > 0; --pending)
        if (!discardHeadImage()) break;
}

void vorlan_ds::stopScanOnRequest() {
    if (scanStatus.load() == ScanScanning) stopRequested = true;
    scanner->stopScan();
}

// Unregisters the event callback first: once setEventCallback returns, no event runs any more.
void vorlan_ds::releaseScanner() {
    if (!scanner) return;
    scanner->setEventCallback(nullptr, nullptr);
    scanner.reset();
}

void vorlan_ds::adoptScanner(vlsane::ScannerInterface* opened) {
    releaseScanner();
    scanner.reset(opened);
}

Twpp::Result vorlan_ds::noImageResult() const {
    return Twpp::Result::failure(vlds::driverStatusToCondition(scanner ? scanner->lastError() : 0));
}
