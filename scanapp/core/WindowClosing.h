// Whether the main window may close, decided without widgets: refused while the device runs, else
// asked (unless the upgrade closes it) through the prompt seam; and what closing cleans up, only the
// cache pages this window's scans wrote. The question and the clean-up go by the same record of
// those pages, so a cache folder that reads differently at the end (another folder chosen meanwhile)
// never lets closing delete a listed scan it did not ask about. The same refusal and question guard
// the upgrade.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

// What closing would give up, as the window holds it.
struct ClosingPages {
    QStringList listed;  // the files of the page list
    QStringList written; // every cache page this window's scans wrote (those the clean-up removes)
    QString cacheFolder; // the cache folder as it reads now
    bool pageModified = false;
};

class WindowClosing {
    Q_DECLARE_TR_FUNCTIONS(WindowClosing)

public:
    enum class Answer {
        Refused,   // the device runs: told so, the window stays
        Kept,      // the user kept the window (No, Escape, or Enter at the unsaved pages question)
        Close,     // the user agreed: this window's cache pages go with it
        CloseAsIs, // closed without a question (the upgrade): every page stays
    };

    // deviceRunning: a scan whose device has not ended yet (a wait for recognition may be left by
    // closing); ask: closing asks first; unsaved: cache pages listed or the shown page changed.
    static Answer ask(QWidget* parent, bool deviceRunning, bool ask, bool unsaved);
    // ask() about the pages, then on Close removes this window's cache pages (removeOwnCachePages).
    static Answer close(QWidget* parent, bool deviceRunning, bool ask, const ClosingPages& pages);
    // Whether closing gives up unsaved work: the shown page changed, or any unsavedScans.
    static bool unsaved(const ClosingPages& pages);
    // The warning that the scan must end first.
    static void tellScanRunning(QWidget* parent);
    // The question before unsaved pages are given up; Enter, like Escape, keeps them (false).
    static bool confirmLeavingUnsaved(QWidget* parent);
};

// The listed scans never saved, in list order: every listed page this window's scans wrote (closing
// removes them), and any other listed page inside the cache folder. A page saved under a name of the
// user's is listed by that name and no longer counts; its cache file still goes with the window.
QStringList unsavedScans(const QStringList& listed, const QStringList& written, const QString& cacheFolder);

// Removes the cache pages this window's scans wrote (`written`): another running copy may share the
// folder, and pages an earlier run left are not this window's to judge. A folder goes only when it is
// the program's own by its name ("Cache") and nothing is left in it; a link to a folder never goes.
void removeOwnCachePages(const QStringList& written, const QString& cacheFolder);
