#include "DeviceUserMgr.h"

#include "DeviceUser.h"

#include "registry.h"

#include <QFileInfo>

namespace {

// Where the data source of this word size reads its driver's folder, and the driver's file name.
constexpr const char* kDriverKey = "Software\\VORLAScan";
constexpr const char* kDriverValue = sizeof(void*) == 8 ? "DriverPath64" : "DriverPath";
constexpr const char* kDriverLibrary = "libvlsane.so";

} // namespace

DeviceUserMgr::DeviceUserMgr(const QString& password, VLWindow* nativeWindow)
    : password_(password), nativeWindow_(nativeWindow) {
    VLTwainDSM dsm = nullptr;
    if (VLTwain_CreateDSM(nativeWindow_, &dsm) == 0) dsm_ = dsm;
}

DeviceUserMgr::~DeviceUserMgr() {
    if (dsm_) VLTwain_DestroyDSM(dsm_);
}

DeviceUser* DeviceUserMgr::openDefaultDevice() {
    VLTwainDS ds = nullptr;
    const int result = dsm_ ? VLTwain_OpenDefaultDS(dsm_, &ds) : VLTWAIN_ERR_FAIL;
    sourceRefused_ = dsm_ && result == VLTWAIN_ERR_FAIL;
    if (result != 0 || !ds) return nullptr;
    return new DeviceUser(nativeWindow_, ds, password_);
}

DeviceUser* DeviceUserMgr::openSelectedDevice() {
    VLTwainDS ds = nullptr;
    const int result = dsm_ ? VLTwain_OpenSelectedDSEx(dsm_, &ds) : VLTWAIN_ERR_FAIL;
    sourceRefused_ = dsm_ && result == VLTWAIN_ERR_FAIL;
    if (result != 0 || !ds) return nullptr;
    return new DeviceUser(nativeWindow_, ds, password_);
}

QString DeviceUserMgr::driverProblem() {
    const vl::registry::Registry registry;
    const QString valueName =
        QStringLiteral("%1\\%2").arg(QString::fromLatin1(kDriverKey), QString::fromLatin1(kDriverValue));
    const QString file = QString::fromStdString(registry.path());
    const std::optional<std::string> folder =
        registry.readString(vl::registry::localMachineKey(kDriverKey), kDriverValue);
    if (!folder || folder->empty())
        //: %1 is the registry value (a key and a name), %2 the registry file it is looked up in
        return tr("Load scanner driver failed: %1 is not set in %2.").arg(valueName, file);
    const QString library =
        QString::fromStdString(*folder) + QLatin1Char('/') + QString::fromLatin1(kDriverLibrary);
    if (!QFileInfo(library).isFile())
        //: %1 is the driver library's path, %2 the registry value that names its folder
        return tr("Load scanner driver failed: %1 does not exist (folder from %2).").arg(library, valueName);
    return QString();
}
