// Widget-free rules of the administrator's service dialogs and the upgrade: the cache folder's
// figures, walk and removal, and the names and checks of downloaded application packages.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The cache dialog's figures for a byte count: the scaled size with two decimals, its unit
// (B, KB, MB, GB) and the exact count grouped by thousands, as "(1,024 Byte)".
struct CacheFigures {
    QString size;
    QString unit;
    QString bytes;
};
CacheFigures cacheFigures(std::uint64_t bytes);

// Total size and number of the plain files below a folder, hidden files left out. Symbolic links
// are neither counted nor followed, so a link loop ends. A missing folder, or one that is itself a
// symbolic link, gives 0.
std::uint64_t folderByteSize(const QString& folder);
std::uint64_t folderFileCount(const QString& folder);

// Only a folder whose last component is exactly "Cache", written with its final separator, may be
// cleared; "PhotoCache/" or "cache/" never.
bool isClearableCachePath(const QString& path);
// Whether the folder itself (its final separator ignored) is a symbolic link, to a folder or not.
bool isFolderLink(const QString& folder);
// Removes the folder with everything in it without following symbolic links; links inside go as
// links. A folder that is itself a link is refused (false), and what it points to stays. True when
// nothing of the folder is left.
bool removeFolderTree(const QString& folder);
// The cache folder for a folder the administrator chose: a separator is added, then "Cache/"
// unless the chosen folder's own name is exactly "Cache", and the result is standardised.
QString cachePathForChosenFolder(const QString& chosen);

// The program's configuration folder with its final separator, where packages are downloaded.
QString configFolder();
// The package file of a version: <config folder><version>.<suffix of the URL>. Empty when the
// version text could place the file elsewhere (empty, separators, "..", control characters).
QString packagePathFor(const QString& configFolder, const QString& version, const QString& url);
// Lower-case hexadecimal MD5 of the file's content; an absent or unreadable file counts as empty.
QString fileMd5(const QString& path);
// Deletes the plain files of the folder whose suffix is exactly "exe" (packages of earlier
// upgrades); links and other suffixes stay.
void deleteOldPackages(const QString& folder);

// The files copied beside the installer launcher, relative to the program folder: the launcher,
// the two libraries it loads from its own folder and the one the version library loads beside
// itself for its HTTP exchanges.
QStringList launcherFiles();
// The launcher's arguments for installing a package.
QStringList launcherArguments(const QString& appName, const QString& brandName, const QString& packagePath,
                              const QString& language);
