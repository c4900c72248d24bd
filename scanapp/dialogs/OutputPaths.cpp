/*
 * Builds output paths from the text a file dialog returns, as pure string work that creates no
 * folder and writes no file. Each dialog path is cut at its last slash, and a path without one
 * gives an empty result that callers must test for. For an export, the folder and name from
 * exportTargetFrom are meant to be joined again by exportFilePath.
 */
#include "OutputPaths.h"

#include "shared/ConfigAccess.h"

QString saveAsTargetPath(const QString& chosenPath, const QString& suffix, bool subFolderByTime,
                         const QDateTime& now, QString* folderToCreate) {
    if (folderToCreate) folderToCreate->clear();
    const int slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    QString folder = chosenPath.left(slash + 1);
    const QString name = chosenPath.mid(slash + 1);
    if (subFolderByTime) {
        folder += now.toString(QStringLiteral("yy-MM-dd HH.mm.ss"));
        if (folderToCreate) *folderToCreate = standardiseFileName(folder);
    }
    const QString base = standardiseFileName(folder + QLatin1Char('/'));
    // The case-sensitive test means "scan.TIF" with the suffix ".tif" becomes "scan.TIF.tif".
    return name.endsWith(suffix) ? base + name : base + name + suffix;
}

ExportTarget exportTargetFrom(const QString& chosenPath, const QString& suffix) {
    const int slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    QString name = chosenPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the text from the last dot counts: "a.b.PDF" with ".pdf" gives "a.b", while "report.v2"
    // stays whole.
    if (dot >= 0 && name.mid(dot).compare(suffix, Qt::CaseInsensitive) == 0) name.truncate(dot);
    return {standardiseFileName(chosenPath.left(slash + 1)), name};
}

bool exportNumbersFiles(int fileCount, int pagesOfFirstFile) {
    return fileCount > 1 || pagesOfFirstFile > 1;
}

QString exportFilePath(const QString& folder, const QString& name, const QString& suffix, bool numbered,
                       int counter) {
    if (!numbered) return folder + name + suffix;
    // Three is a minimum width: 7 becomes "007" and 1234 stays "1234".
    return folder + name + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')) + suffix;
}
