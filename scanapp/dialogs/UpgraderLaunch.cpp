/*
 * Copies the launcher and its libraries into a fresh temporary folder and starts it from there as
 * a detached process. Each start gets a folder of its own, which is not removed here, even when
 * the start fails.
 */
#include "UpgraderLaunch.h"

#include "ServiceFiles.h"

#include "shared/ConfigAccess.h"

#include <QDir>
#include <QFile>

#include <child_process.h>

#include <cstdlib>
#include <string>
#include <vector>

void copyLauncherFiles(const QString& programFolder, const QString& targetFolder) {
    const QString folder =
        programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
    const QString target =
        targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    for (const QString& name : launcherFiles()) {
        // QFile::copy never overwrites, so an earlier copy goes first.
        QFile::remove(target + name);
        QFile::copy(folder + name, target + name);
    }
}

bool launchUpgrader(const QString& programFolder, const QString& tmpRoot, const QStringList& arguments,
                    QString* launcherFolder) {
    // An empty tmpRoot falls back to the system's temporary folder.
    QString root = tmpRoot.isEmpty() ? QDir::tempPath() : tmpRoot;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    std::string pattern = toLocal8BitString(root) + "VLUpgradeApp-XXXXXX";
    // mkdtemp writes the final name over the six X characters, so it needs a writable,
    // zero-terminated buffer rather than the string itself.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return false;
    const QString folder = QString::fromLocal8Bit(buffer.data());
    // Set before the copying, so the caller learns the folder even if a later step returns false.
    if (launcherFolder) *launcherFolder = folder;
    copyLauncherFiles(programFolder, folder);
    const QString launcher = folder + QStringLiteral("/VLUpgradeApp");
    // copyLauncherFiles reports nothing, so this shows whether the launcher arrived; the libraries
    // are not checked.
    if (!QFile::exists(launcher)) return false;
    // Detached: the launcher outlives this program, which the package replaces; it holds none of its
    // files or sockets.
    vl::ChildOptions options;
    // The first entry is the launcher's own path, by the usual argv convention; the real arguments
    // follow it.
    options.arguments.push_back(toLocal8BitString(launcher));
    for (const QString& argument : arguments)
        options.arguments.push_back(toLocal8BitString(argument));
    options.workingFolder = buffer.data();
    options.nullInput = true;
    return vl::startDetached(options) > 0;
}
