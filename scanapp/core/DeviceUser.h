// One open source of the maker: scanning, the settings interface, device information and service
// capabilities. The library's callbacks arrive on the source's transfer thread and leave as signals;
// the scan session wires newImage directly (the page is written while the image is lent) and the
// two events queued. Deleting a DeviceUser closes the source and joins its transfer thread, also
// while it is enabled; the owner disconnects the signals first. It asks the user nothing: the window
// chooses the file a log is written to.
#pragma once

#include "VLTwainUser.h"

#include <QObject>
#include <QString>

class DeviceUser : public QObject {
    Q_OBJECT
public:
    DeviceUser(VLWindow* nativeWindow, VLTwainDS ds, const QString& password);
    ~DeviceUser() override;

    // Enables the source without its interface (all pages, or one page); the library's result.
    int startScan();
    int startSingleScan();
    // The source's settings interface alone: 0, VLTWAIN_ERR_DEVICEOFFLINE or VLTWAIN_ERR_FAIL.
    int showSettings();
    // Signs the administrator ("tamo" with the stored password) in or out of the device.
    int login();
    int logout();
    void setPassword(const QString& password) { password_ = password; }
    // Empty when the source does not tell.
    QString getDeviceName();
    int getDeviceCustomInfo(VLTwainDeviceCustomInfo* info);
    int clearRollerCount();
    // What became of a log written to a file the user chose.
    enum class LogExport {
        Refused, // the source does not give this log
        Failed,  // the file could not be written (a folder not writable, a path too long)
        Empty,   // written, but the source gave nothing
        Written,
    };
    // Has the device or the driver write its log to the file at path.
    LogExport saveDeviceLog(const QString& path);
    LogExport saveDriverLog(const QString& path);

    VLTwainDS handle() const { return ds_; }

signals:
    // The page lent by the library for the duration of the call (a VLImage), on the transfer thread.
    void newImage(void* image);
    // Transfers are over; the source has already been disabled (on the transfer thread).
    void scanFinishEvent();
    // A page the scanner fed could not be transferred; the scan goes on (on the transfer thread).
    void pageLost();
    // The device stopped the scan (VLTWAIN_DSEVENT_PAPERJAM, _DOUBLEFEED or _DEVICELOST); emitted on
    // the transfer thread just before scanFinishEvent.
    void scanStopped(int reason);
    // Transfers start (on the transfer thread).
    void scanWorkingEvent();

private:
    static void DSEventFunc(VLTwainDS ds, unsigned int event, void* param);
    static void DSImageFunc(VLTwainDS ds, VLImage image, void* param);
    LogExport saveLog(int (*write)(VLTwainDS, const char*), const QString& path);

    QString password_;
    VLWindow* nativeWindow_;
    VLTwainDS ds_;
};
