/*
 * Creates page files on disk for the tests of the thumbnail list, reads the list's file names and
 * selection through its pages(), and runs the event loop until a condition holds or time is up.
 */
#include "ThumbTestSupport.h"

#include <VLBase.h>
#include <VLImgFmt.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

QString writePage(const QTemporaryDir& dir, const QString& name, int width, int height) {
    const QString path = dir.filePath(name);
    VLImage image = nullptr;
    if (VLBase_CreateImage(uint32_t(width), uint32_t(height), 4, 1, &image) != 0) return QString();
    VLImgFmt_SaveImage(image, 0, nullptr, path.toUtf8().constData());
    VLBase_DestroyImage(image);
    return path;
}

QStringList writePages(const QTemporaryDir& dir, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(writePage(dir, QString("p%1.png").arg(i)));
    return paths;
}

QStringList listPaths(VLImgThumb& list) {
    return list.pages().fileNames();
}

std::vector<int> selectedOf(VLImgThumb& list) {
    return list.pages().selectedIndexes();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that holds already succeeds even with a
    // timeout of 0, and one met in the last round still counts.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
