#include "WindowClosing.h"

#include "shared/CachePath.h"

#include <UserPrompts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

WindowClosing::Answer WindowClosing::ask(QWidget* parent, bool deviceRunning, bool ask, bool unsaved) {
    if (deviceRunning) {
        tellScanRunning(parent);
        return Answer::Refused;
    }
    if (!ask) return Answer::CloseAsIs;
    // With unsaved pages Enter, like Escape, keeps the window and its pages.
    const bool yes = unsaved ? confirmLeavingUnsaved(parent)
                             : userPrompts().askYesNo(parent, QMessageBox::Question, tr("tips"),
                                                      tr("Are you sure to close?"), YesEffect::Keeps);
    return yes ? Answer::Close : Answer::Kept;
}

void WindowClosing::tellScanRunning(QWidget* parent) {
    userPrompts().inform(parent, QMessageBox::Warning, tr("Warning"),
                         tr("Device is Running!\nPlease finish scanning first."));
}

bool WindowClosing::confirmLeavingUnsaved(QWidget* parent) {
    return userPrompts().askYesNo(parent, QMessageBox::Question, tr("Question"),
                                  tr("There are pictures that have not been saved.\nAre you sure to close?"),
                                  YesEffect::Destroys);
}

bool hasCachePages(const QStringList& listed, const QString& cacheFolder) {
    for (const QString& file : listed)
        if (isCachePage(file, cacheFolder)) return true;
    return false;
}

void removeOwnCachePages(const QStringList& written, const QString& cacheFolder) {
    QStringList folders{cacheFolder};
    for (const QString& page : written) {
        QFile::remove(page);
        const QString folder = QFileInfo(page).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    for (const QString& path : folders) {
        QDir folder(path);
        if (folder.dirName() == QLatin1String("Cache") && folder.exists() &&
            folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            folder.rmdir(folder.absolutePath());
    }
}
