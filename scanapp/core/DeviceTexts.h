// What the window says of the open device, composed from what the device answered: the About box's
// text from the device's record, what became of a log written to a file the user chose, and why the
// device refused to start a scan. No widgets: the window shows these.
#pragma once

#include "DeviceUser.h"

#include <QMessageBox>
#include <QString>

// The About box's rich text: driver version, vendor, website (a link), address, telephone and the
// map link. The device's texts are escaped; the links' targets quoted, so a text with spaces stays
// one link.
QString deviceAboutText(const VLTwainDeviceCustomInfo& info);

// What to tell of a log written to `file` (shown with its native separators).
struct LogExportReport {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString text;
    // The written log is opened with the desktop's program; `text` is told only when none could.
    bool opensFile = false;
};
LogExportReport logExportReport(DeviceUser::LogExport result, const QString& file);

// The status text of a scan the device refused to start, naming the reason it gave.
QString scanRefusalText(int result);
