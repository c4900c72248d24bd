// DG_CONTROL / DAT_USERINTERFACE, DAT_EVENT and DAT_DEVICEEVENT: enabling with or without the
// driver's settings interface, disabling, and the event processing that delivers close requests.
#include "vorlan_ds.h"

#include "driver_status.h"

// DG_CONTROL / DAT_USERINTERFACE / MSG_ENABLEDS
Twpp::Result vorlan_ds::userInterfaceEnable(const Twpp::Identity&, TW_USERINTERFACE& ui) {
    if (!scanner_) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    closeNotification_.clear();
    uiOnly_ = false;
    scanner_->setXferMech(xferMech_);
    if (ui.ShowUI != 0) return showDriverUi(ui, false);
    scanner_->prepareScan(ui.hParent, indicators_);
    scanStatus_ = ScanScanning;
    const int error = scanner_->startScan();
    if (error != 0) {
        scanStatus_ = ScanIdle;
        return Twpp::Result::failure(vlds::driverStatusToCondition(error));
    }
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_USERINTERFACE / MSG_ENABLEDSUIONLY
Twpp::Result vorlan_ds::userInterfaceEnableUiOnly(const Twpp::Identity&, TW_USERINTERFACE& ui) {
    if (!scanner_) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    return showDriverUi(ui, true);
}

// Scanning from the interface is allowed exactly when it was not asked for by MSG_ENABLEDSUIONLY.
Twpp::Result vorlan_ds::showDriverUi(const TW_USERINTERFACE& ui, bool uiOnlyRequest) {
    if (!scanner_->isOnline()) return Twpp::Result::failure(Twpp::ConditionCode::CheckDeviceOnline);
    uiOnly_ = uiOnlyRequest;
    if (!scanner_->showSettingsUi(ui.hParent, !uiOnlyRequest, indicators_))
        return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_USERINTERFACE / MSG_DISABLEDS: in state 4 no transfer is pending, so the images the
// driver still holds are dropped with the scan (the next scan would never hand them out).
Twpp::Result vorlan_ds::userInterfaceDisable(const Twpp::Identity&, TW_USERINTERFACE&) {
    if (scanner_) {
        stopScanOnRequest();
        scanner_->closeUi();
    }
    dropPendingImages();
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_DEVICEEVENT / MSG_GET: the source never queues device events.
Twpp::Result vorlan_ds::deviceEventGet(const Twpp::Identity&, TW_DEVICEEVENT&) {
    return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
}

// DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT: sends a pending close request; claims no event.
Twpp::Result vorlan_ds::eventProcess(const Twpp::Identity&, TW_EVENT& event) {
    if (closeNotification_.takePending()) notifyApplication(Twpp::Msg::CloseDsReq);
    event.TWMessage = MSG_NULL;
    return Twpp::Result(Twpp::ConditionCode::Success, Twpp::ReturnCode::NotDsEvent);
}
