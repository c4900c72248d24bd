// The scanning application's one connection to the TWAIN Data Source Manager, made on the main
// window's VLWindow; it opens the maker's sources as DeviceUser objects the caller owns.
#pragma once

#include "VLTwainUser.h"

#include <QObject>
#include <QString>

class DeviceUser;

class DeviceUserMgr : public QObject {
    Q_OBJECT
public:
    // Connects on nativeWindow (the main window's bridge window, which must outlive this object).
    // A failed connection is not reported: every open then finds no device.
    DeviceUserMgr(const QString& password, VLWindow* nativeWindow);
    // The caller deletes its DeviceUser first, so no source is open any more.
    ~DeviceUserMgr() override;

    // The remembered source, else the first one listed; null when none opened.
    DeviceUser* openDefaultDevice();
    // The source chosen in the maker's source-list dialog; null when none was chosen or opened.
    DeviceUser* openSelectedDevice();

    bool isConnected() const { return dsm_ != nullptr; }
    // Whether the last open found a source that refused to open (as it does without its driver).
    bool sourceRefusedToOpen() const { return sourceRefused_; }

    // Why the sources cannot load the scanner driver, naming what is missing (the registry value
    // and the file it is read from, or the driver library); empty when the driver is there.
    static QString driverProblem();

private:
    QString password_;
    VLWindow* nativeWindow_;
    VLTwainDSM dsm_ = nullptr;
    bool sourceRefused_ = false;
};
