#include "DeviceUserMgr.h"

#include "DeviceUser.h"

DeviceUserMgr::DeviceUserMgr(const QString& password, QWidget* window, VLWindow* nativeWindow)
    : password_(password), window_(window), nativeWindow_(nativeWindow) {
    VLTwainDSM dsm = nullptr;
    if (VLTwain_CreateDSM(nativeWindow_, &dsm) == 0) dsm_ = dsm;
}

DeviceUserMgr::~DeviceUserMgr() {
    if (dsm_) VLTwain_DestroyDSM(dsm_);
}

DeviceUser* DeviceUserMgr::openDefaultDevice() {
    VLTwainDS ds = nullptr;
    if (!dsm_ || VLTwain_OpenDefaultDS(dsm_, &ds) != 0 || !ds) return nullptr;
    return new DeviceUser(window_, nativeWindow_, ds, password_);
}

DeviceUser* DeviceUserMgr::openSelectedDevice() {
    VLTwainDS ds = nullptr;
    if (!dsm_ || VLTwain_OpenSelectedDSEx(dsm_, &ds) != 0 || !ds) return nullptr;
    return new DeviceUser(window_, nativeWindow_, ds, password_);
}
