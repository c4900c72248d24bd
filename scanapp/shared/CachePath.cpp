/*
 * Finds the cache folder, from the settings or built under the documents folder, and tells by path
 * prefix whether a page lies in it.
 */
#include "CachePath.h"

#include "ConfigAccess.h"
#include "DocumentsFolder.h"
#include "TextBuffer.h"

#include <VLBase.h>

namespace {

std::string processName() {
    return readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetProcessName(buffer, length) == 0 ? FitResult::Fits : FitResult::TooSmall;
    });
}

} // namespace

QString defaultCachePath() {
    // No separator is put before the program name, so the documents folder has to bring its own.
    const std::string folder = documentsFolderBytes() + processName() + "/Cache/";
    return standardiseFileName(QString::fromStdString(ansiToUtf8(folder)));
}

QString getCachePath() {
    const QString fallback = defaultCachePath();
    const QString stored = getCfgString("save", "cachePath", fallback);
    // An empty folder would make every page a cache page and put new pages beside the program.
    return stored.isEmpty() ? fallback : stored;
}

bool isCachePage(const QString& pagePath, const QString& cachePath) {
    if (cachePath.isEmpty()) return false;
    QString folder = cachePath;
    // Without the closing separator, a folder "/d/Cache" would also match the page
    // "/d/Cache2/1.jpg".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return pagePath.startsWith(folder, Qt::CaseSensitive);
}
