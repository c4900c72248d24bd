/*
 * Does the file and text work behind the service dialogs and the upgrade, without showing anything
 * itself. The cache part measures, checks and removes folder trees and treats symbolic links as
 * entries of their own, never as ways into other folders. The package part names a download from
 * its version and address, hashes it and deletes older ones. The removal does not check the
 * folder's name, so callers need isClearableCachePath before removeFolderTree. The last two
 * functions give the file and argument lists for the launcher.
 */
#include "ServiceFiles.h"

#include "shared/ConfigAccess.h"
#include <TextBuffer.h>
#include <VLBase.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

CacheFigures cacheFigures(std::uint64_t bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    double scaled = static_cast<double>(bytes);
    int divisions = 0;
    // The comparison is strict, so 1024 bytes show as "1024.00 B" while 1536 show as "1.50 KB".
    // Stopping at three divisions keeps the index inside units, and larger sizes stay in GB.
    while (scaled > 1024.0 && divisions < 3) {
        scaled /= 1024.0;
        ++divisions;
    }
    // Taken from the integer, not from the scaled double, so the digits are exact.
    QString digits = QString::number(bytes);
    // Works from the right so that earlier insertions don't shift later positions: "1234567"
    // becomes "1234,567", then "1,234,567". The test at > 0 keeps "123" from getting a leading
    // comma.
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return {QString::number(scaled, 'f', 2), QString::fromLatin1(units[divisions]),
            QStringLiteral("(%1 Byte)").arg(digits)};
}

namespace {

struct FolderTotals {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
};

// Adds to the totals it is given, so one object collects the whole recursion.
void addFolder(const QString& folder, FolderTotals& totals) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        totals.bytes += static_cast<std::uint64_t>(file.size());
        ++totals.files;
    }
    // Hidden folders are entered although hidden files are not counted: a visible file inside a
    // hidden folder adds to the totals.
    const QStringList subFolders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : subFolders)
        addFolder(folder + QLatin1Char('/') + name, totals);
}

FolderTotals folderTotals(const QString& folder) {
    FolderTotals totals;
    // Only the starting folder needs this test, since addFolder filters links out of everything
    // below it.
    if (!isFolderLink(folder)) addFolder(folder, totals);
    return totals;
}

} // namespace

std::uint64_t folderByteSize(const QString& folder) {
    return folderTotals(folder).bytes;
}

std::uint64_t folderFileCount(const QString& folder) {
    return folderTotals(folder).files;
}

namespace {

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// The folder's path without its final separators (the root stays "/"). A final separator makes the
// system resolve a symbolic link, so the folder itself is named without one.
std::filesystem::path ownPath(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && endsWithSeparator(path))
        path.chop(1);
    return std::filesystem::path(toLocal8BitString(path));
}

// The last component of a folder path that ends in a separator.
QString lastFolderName(const QString& folder) {
    // Drops exactly one character, so the path must already end in a separator. Both kinds of
    // slash are searched and the later one wins: "/data/Cache/" gives "Cache".
    const QString inner = folder.left(folder.size() - 1);
    const int separator = std::max(inner.lastIndexOf(QLatin1Char('/')), inner.lastIndexOf(QLatin1Char('\\')));
    return inner.mid(separator + 1);
}

} // namespace

bool isClearableCachePath(const QString& path) {
    // The separator test comes first because lastFolderName relies on it.
    return endsWithSeparator(path) && lastFolderName(path) == QLatin1String("Cache");
}

bool isFolderLink(const QString& folder) {
    std::error_code error;
    // symlink_status looks at the link itself where status would look at its target. A missing or
    // unreadable path gives no link type, so the answer is false.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(ownPath(folder), error));
}

bool removeFolderTree(const QString& folder) {
    const std::filesystem::path path = ownPath(folder);
    if (isFolderLink(folder)) return false;
    // Named without a final separator, remove_all removes links themselves and never descends
    // through them.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    // The second test does not follow links either, so a leftover link with no target still counts
    // as something left. A folder that was missing from the start gives true.
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(path));
}

QString cachePathForChosenFolder(const QString& chosen) {
    QString path = chosen;
    // Added before the name is compared, as lastFolderName needs it. "/data/PhotoCache" becomes
    // "/data/PhotoCache/Cache/", and "/data/Cache" only gains its slash.
    if (!endsWithSeparator(path)) path += QLatin1Char('/');
    // A folder of the user's whose name merely ends in "Cache" (PhotoCache) gets one of its own.
    if (lastFolderName(path) != QLatin1String("Cache")) path += QLatin1String("Cache/");
    return standardiseFileName(path);
}

namespace {

// The version becomes part of a file name, so it must stay one path component. Two dots in a row
// are refused anywhere, even in "1..2"; "1.2.3" passes.
bool isSafeVersionText(const QString& version) {
    if (version.isEmpty() || version.contains(QLatin1Char('/')) || version.contains(QLatin1Char('\\')) ||
        version.contains(QLatin1String("..")))
        return false;
    for (const QChar c : version)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

} // namespace

QString configFolder() {
    return QString::fromStdString(ansiToUtf8(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetConfigPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    })));
}

// The folder is joined without adding a separator, so configFolder must end in one. Version "2.1"
// with the suffix "deb" gives "2.1.deb" in that folder.
QString packagePathFor(const QString& configFolder, const QString& version, const QString& url) {
    if (!isSafeVersionText(version)) return {};
    const std::string urlText = url.toStdString();
    // A suffix is never longer than the address it comes from, so this buffer always holds it whole.
    std::vector<char> suffix(urlText.size() + 1, '\0');
    // Without a suffix the name still gets its dot, as in "2.1.", and the path is not empty.
    if (VLBase_GetFileSuffix(urlText.c_str(), suffix.data(), unsigned(suffix.size())) != VL_OK)
        suffix[0] = '\0';
    return configFolder + version + QLatin1Char('.') + QString::fromUtf8(suffix.data());
}

QString fileMd5(const QString& path) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(path);
    // If the file can't be opened, nothing is added and the result is the MD5 of empty input,
    // still 32 digits and never an empty text.
    if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

void deleteOldPackages(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    // suffix() is the text after the last dot, so "a.b.exe" is deleted while "a.EXE" stays.
    for (const QFileInfo& file : files)
        if (file.suffix() == QLatin1String("exe"))
            VLBase_DeleteFile(toLocal8BitString(file.absoluteFilePath()).c_str());
}

// The first name must match the path that launchUpgrader checks and starts.
QStringList launcherFiles() {
    return {QStringLiteral("VLUpgradeApp"), QStringLiteral("libVLBase.so"), QStringLiteral("libVLVersion.so"),
            QStringLiteral("libVLVersionHttp.so")};
}

// Each value is put into its own template, so a "%1" inside a path or name is not replaced by a
// later value.
QStringList launcherArguments(const QString& appName, const QString& brandName, const QString& packagePath,
                              const QString& language) {
    return {QStringLiteral("-appName=%1").arg(appName), QStringLiteral("-oemName=%1").arg(brandName),
            QStringLiteral("-pkgpath=%1").arg(packagePath),
            QStringLiteral("-type=%1").arg(QStringLiteral("upgrade")),
            QStringLiteral("-language=%1").arg(language)};
}
