#include "DeviceUser.h"

#include "shared/ConfigAccess.h"
#include "UserPrompts.h"

#include <vector>

namespace {
constexpr const char* kAdministrator = "tamo";
constexpr unsigned int kDeviceNameBuffer = 256;
const QString kLogRefused = QStringLiteral("Fail");
} // namespace

DeviceUser::DeviceUser(QWidget* window, VLWindow* nativeWindow, VLTwainDS ds, const QString& password)
    : password_(password), window_(window), nativeWindow_(nativeWindow), ds_(ds) {}

DeviceUser::~DeviceUser() {
    VLTwain_CloseDS(ds_);
}

int DeviceUser::startScan() {
    return VLTwain_EnableDS(ds_, 0, nativeWindow_, &DeviceUser::DSEventFunc, this, &DeviceUser::DSImageFunc,
                            this);
}

int DeviceUser::startSingleScan() {
    return VLTwain_EnableDSWithSingleScan(ds_, nativeWindow_, &DeviceUser::DSEventFunc, this,
                                          &DeviceUser::DSImageFunc, this);
}

int DeviceUser::showSettings() {
    return VLTwain_EnableDSUIOnly(ds_, nativeWindow_, &DeviceUser::DSEventFunc, this);
}

int DeviceUser::login() {
    return VLTwain_LoginDS(ds_, kAdministrator, toLocal8BitString(password_).c_str());
}

int DeviceUser::logout() {
    return VLTwain_LogoutDS(ds_);
}

QString DeviceUser::getDeviceName() {
    std::vector<char> buffer(kDeviceNameBuffer, '\0');
    VLTwain_GetDSDeviceName(ds_, buffer.data(), kDeviceNameBuffer);
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data());
}

int DeviceUser::getDeviceCustomInfo(VLTwainDeviceCustomInfo* info) {
    return VLTwain_GetDSDeviceCustomInfo(ds_, info);
}

int DeviceUser::clearRollerCount() {
    return VLTwain_ClearDSRollerCount(ds_);
}

QString DeviceUser::saveDeviceLog() {
    return saveLog(&VLTwain_GetDSDeviceLog);
}

QString DeviceUser::saveDriverLog() {
    return saveLog(&VLTwain_GetDSDriverLog);
}

QString DeviceUser::saveLog(int (*write)(VLTwainDS, const char*)) {
    const QString chosen = userPrompts().saveFileName(window_, tr("Select log file path"),
                                                      QStringLiteral("."), tr("text(*.txt)"));
    if (chosen.isEmpty()) return QString(); // cancelled: nothing is asked of the source
    const std::string path = toLocal8BitString(standardiseFileName(chosen));
    if (write(ds_, path.c_str()) != 0) return kLogRefused;
    return chosen;
}

void DeviceUser::DSEventFunc(VLTwainDS ds, unsigned int event, void* param) {
    auto* self = static_cast<DeviceUser*>(param);
    if (event == VLTWAIN_DSEVENT_WORKING) {
        emit self->scanWorkingEvent();
    } else if (event == VLTWAIN_DSEVENT_FINISH) {
        VLTwain_DisableDS(ds);
        emit self->scanFinishEvent();
    }
}

void DeviceUser::DSImageFunc(VLTwainDS, VLImage image, void* param) {
    emit static_cast<DeviceUser*>(param)->newImage(static_cast<void*>(image));
}
