#include "UpgraderLaunch.h"

#include "ServiceFiles.h"

#include "shared/ConfigAccess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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
    QString root = tmpRoot.isEmpty() ? QDir::tempPath() : tmpRoot;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    std::string pattern = toLocal8BitString(root) + "VLUpgradeApp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return false;
    const QString folder = QString::fromLocal8Bit(buffer.data());
    if (launcherFolder) *launcherFolder = folder;
    copyLauncherFiles(programFolder, folder);
    const QString launcher = folder + QStringLiteral("/VLUpgradeApp");
    if (!QFile::exists(launcher)) return false;
    return QProcess::startDetached(launcher, arguments, folder);
}
