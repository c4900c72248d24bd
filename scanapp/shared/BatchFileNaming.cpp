/*
 * Works out where each page of a batch scan goes: the batch folder is fixed at the start, optional
 * sub-folders are added per page, and a file name is built from prefix, number and suffix. The
 * search for a free name advances the index in the caller's param, so the numbering carries on
 * from one page to the next. The functions only compute paths and check for existing files; they
 * create nothing.
 */
#include "BatchFileNaming.h"

#include "ConfigAccess.h"

#include <VLBase.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <climits>

namespace {

// Appends a sub-folder or file name with exactly one separator between, so a folder typed without
// its final separator still gets its contents inside it.
QString inFolder(const QString& folder, const QString& name) {
    // An empty folder gets no separator, since a leading "/" would turn the relative name into a
    // path from the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString colorFolderName(int pixelType) {
    if (pixelType == VLBASE_IMGTYPE_BINARY) return QCoreApplication::translate("MainWindow", "binary");
    if (pixelType == VLBASE_IMGTYPE_GRAY) return QCoreApplication::translate("MainWindow", "gray");
    return QCoreApplication::translate("MainWindow", "rgb");
}

} // namespace

QString batchFileName(const QString& prefix, int index, int digits, const QString& suffix) {
    // Index 7 with 3 digits gives "007", while 1234 stays whole. The prefix is joined outside
    // arg(), so a "%1" typed in it is kept as text.
    return prefix + QStringLiteral("%1").arg(index, digits > 0 ? digits : 0, 10, QLatin1Char('0')) +
           QLatin1Char('.') + suffix;
}

QString batchStartFolder(const QString& folder, bool subFolderByTime, const QDate& date) {
    if (!subFolderByTime) return standardiseFileName(folder);
    return standardiseFileName(
        inFolder(folder, date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/')));
}

QString batchPageFolder(const AquireIntoParam& param, int batchNumber, int pixelType) {
    QString folder = param.folder;
    // The order fixes the nesting: with both choices on, a gray page of batch 2 goes to "batch2/",
    // then the gray folder inside it.
    if (param.subFolderByBlank)
        folder = standardiseFileName(inFolder(folder, QStringLiteral("batch%1/").arg(batchNumber)));
    if (param.subFolderByColor)
        folder = standardiseFileName(inFolder(folder, colorFolderName(pixelType) + QLatin1Char('/')));
    return folder;
}

bool isBatchPageWritten(int evenOdd, int pageNumber) {
    // Values other than 1 and 2, including the -1 of a box without selection, fall through to
    // writing all pages.
    if (evenOdd == 1) return pageNumber % 2 == 1;
    if (evenOdd == 2) return pageNumber % 2 == 0;
    return true;
}

QString freeBatchFilePath(const QString& folder, AquireIntoParam& param) {
    // The prefix names files, never folders: a stored one with a separator would write elsewhere.
    if (param.namePrefix.contains(QLatin1Char('/')) || param.namePrefix.contains(QLatin1Char('\\')))
        return QString();
    for (;;) {
        // The index stays at the name returned, not one past it; the next call moves on only once
        // that file exists, so the file has to be written before another name is asked for.
        const QString path =
            inFolder(folder, batchFileName(param.namePrefix, param.index, param.digits, param.suffix));
        if (!QFileInfo::exists(path)) return path;
        // Checked before the increment, because raising INT_MAX would overflow a signed integer.
        if (param.index == INT_MAX) return QString();
        ++param.index;
    }
}
