/*
 * Wraps one open scanner source: it starts scans, logs in and out, reads device data and closes
 * the source on destruction. Each start call hands the source two static callbacks with this
 * object as their parameter, and the callbacks turn events and images into signals. The object
 * must therefore outlive an enabled source. Most other methods pass the library's result code
 * through unchanged, while the two log exports share saveLog, which judges the outcome from the
 * code and the file.
 */
#include "DeviceUser.h"

#include "shared/ConfigAccess.h"

#include <QFileInfo>

#include <vector>

namespace {
constexpr const char* kAdministrator = "tamo";
constexpr unsigned int kDeviceNameBuffer = 256;
} // namespace

DeviceUser::DeviceUser(VLWindow* nativeWindow, VLTwainDS ds, const QString& password)
    : password_(password), nativeWindow_(nativeWindow), ds_(ds) {}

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
    // The call's result is not checked: the zero-filled buffer gives an empty name if nothing was
    // written, and this last zero ends a name that filled all 256 bytes.
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data());
}

int DeviceUser::getDeviceCustomInfo(VLTwainDeviceCustomInfo* info) {
    return VLTwain_GetDSDeviceCustomInfo(ds_, info);
}

int DeviceUser::clearRollerCount() {
    return VLTwain_ClearDSRollerCount(ds_);
}

DeviceUser::LogExport DeviceUser::saveDeviceLog(const QString& path) {
    return saveLog(&VLTwain_GetDSDeviceLog, path);
}

DeviceUser::LogExport DeviceUser::saveDriverLog(const QString& path) {
    return saveLog(&VLTwain_GetDSDriverLog, path);
}

DeviceUser::LogExport DeviceUser::saveLog(int (*write)(VLTwainDS, const char*), const QString& path) {
    const int result = write(ds_, toLocal8BitString(standardiseFileName(path)).c_str());
    const QFileInfo written(path);
    if (result != 0) {
        // The source answers the same whether it has no such log or could not write the file; a
        // path it cannot take or a folder nobody may write into is the file's fault.
        const bool fileAtFault =
            result == VL_INVALID_ARG || written.isDir() || !QFileInfo(written.absolutePath()).isWritable();
        // For example, a path in a folder that does not exist gives Failed, as such a folder is
        // not writable; an error with a usable path gives Refused.
        return fileAtFault ? LogExport::Failed : LogExport::Refused;
    }
    // A success code alone is not enough: the file must exist before its size tells Empty from
    // Written.
    if (!written.isFile()) return LogExport::Failed;
    return written.size() == 0 ? LogExport::Empty : LogExport::Written;
}

void DeviceUser::DSEventFunc(VLTwainDS ds, unsigned int event, void* param) {
    auto* self = static_cast<DeviceUser*>(param);
    switch (event) {
    case VLTWAIN_DSEVENT_WORKING:
        emit self->scanWorkingEvent();
        return;
    case VLTWAIN_DSEVENT_FINISH:
        // The source is disabled before the signal goes out, so slots that run directly already
        // find it disabled.
        VLTwain_DisableDS(ds);
        emit self->scanFinishEvent();
        return;
    case VLTWAIN_DSEVENT_PAGELOST:
        emit self->pageLost();
        return;
    case VLTWAIN_DSEVENT_PAPERJAM:
    case VLTWAIN_DSEVENT_DOUBLEFEED:
    case VLTWAIN_DSEVENT_DEVICELOST:
        // The event code itself travels with the signal, so the receiver can tell the three causes
        // apart. The source is not disabled here.
        emit self->scanStopped(static_cast<int>(event));
        return;
    default:
        return;
    }
}

void DeviceUser::DSImageFunc(VLTwainDS, VLImage image, void* param) {
    // The image handle is passed on as a plain pointer and is not freed here.
    emit static_cast<DeviceUser*>(param)->newImage(static_cast<void*>(image));
}
