/*
 * Turns the window's state into one answer and, after an agreed close, deletes the cache pages its
 * scans wrote. close() works out whether pages would be lost, hands that to ask(), and cleans up
 * on Answer::Close alone, so a refusal, a No or an unasked close leaves the disk untouched. The
 * question and the deletion take the same written list, and nothing is stored between calls.
 */
#include "WindowClosing.h"

#include "shared/CachePath.h"

#include <UserPrompts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

WindowClosing::Answer WindowClosing::ask(QWidget* parent, bool deviceRunning, bool ask, bool unsaved) {
    // Tested before ask, so even a close without a question is refused while the device runs.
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

WindowClosing::Answer WindowClosing::close(QWidget* parent, bool deviceRunning, bool ask,
                                           const ClosingPages& pages) {
    // With ask false the page lookup is skipped, since ask() then returns before reading unsaved.
    // The class name is needed because the parameter ask hides the function.
    const Answer answer = WindowClosing::ask(parent, deviceRunning, ask, ask && unsaved(pages));
    if (answer == Answer::Close) removeOwnCachePages(pages.written, pages.cacheFolder);
    return answer;
}

bool WindowClosing::unsaved(const ClosingPages& pages) {
    return pages.pageModified || !unsavedScans(pages.listed, pages.written, pages.cacheFolder).isEmpty();
}

QStringList unsavedScans(const QStringList& listed, const QStringList& written, const QString& cacheFolder) {
    // Paths are compared as plain text, so both lists must spell a file alike for this match.
    const QSet<QString> own(written.begin(), written.end());
    QStringList unsaved;
    for (const QString& file : listed)
        if (own.contains(file) || isCachePage(file, cacheFolder)) unsaved << file;
    return unsaved;
}

void removeOwnCachePages(const QStringList& written, const QString& cacheFolder) {
    // Starting with the current folder lets it be tried even when nothing was written; folders
    // used earlier join once each.
    QStringList folders{cacheFolder};
    for (const QString& page : written) {
        QFile::remove(page);
        const QString folder = QFileInfo(page).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    for (const QString& path : folders) {
        QDir folder(path);
        // Hidden and system entries count as content, so a page that could not be removed keeps
        // its folder.
        if (folder.dirName() == QLatin1String("Cache") && folder.exists() &&
            folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            folder.rmdir(folder.absolutePath());
    }
}
