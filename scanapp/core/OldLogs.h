// Start-up housekeeping of the log folder.
#pragma once

#include <QDateTime>
#include <QString>

// Deletes every regular file (no symbolic link) directly in folder whose suffix is exactly "log" and
// whose last change lies more than 14 calendar days before now. Other files, and files that cannot
// be deleted, stay; a missing folder is no error.
void deleteOldLogs(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());
