#include "OldLogs.h"

#include "shared/ConfigAccess.h"

#include "VLBase.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 kKeptDays = 14;
}

// Linux keeps no creation time that can be set or trusted, so a log's age is that of its last change:
// a daily log is last written on its own day.
void deleteOldLogs(const QString& folder, const QDateTime& now) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("log")) continue;
        if (entry.lastModified().date().daysTo(now.date()) <= kKeptDays) continue;
        VLBase_DeleteFile(toLocal8BitString(entry.absoluteFilePath()).c_str());
    }
}
