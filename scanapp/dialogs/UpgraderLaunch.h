// Starting the installer launcher from a private copy, so that the package can replace the
// program folder while the launcher runs.
#pragma once

#include <QString>
#include <QStringList>

// Copies each of launcherFiles() from the program folder into the target folder, replacing an
// earlier copy; a missing source is skipped. The launcher keeps its owner's execute right.
void copyLauncherFiles(const QString& programFolder, const QString& targetFolder);

// Makes a new folder only the user can enter (mode 0700) under tmpRoot, copies the launcher
// there and starts it detached with the arguments, the folder as its working directory. True when
// it started; the folder used is put into *launcherFolder when given.
bool launchUpgrader(const QString& programFolder, const QString& tmpRoot, const QStringList& arguments,
                    QString* launcherFolder = nullptr);
