// Whether the main window may close, decided without widgets: refused while the device runs, else
// asked (unless the upgrade closes it) through the prompt seam; and what closing cleans up, only the
// cache pages this window's scans wrote. The same refusal and question guard the upgrade.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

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
    // The warning that the scan must end first.
    static void tellScanRunning(QWidget* parent);
    // The question before unsaved pages are given up; Enter, like Escape, keeps them (false).
    static bool confirmLeavingUnsaved(QWidget* parent);
};

// Whether any listed file lies in the cache folder: a scanned page never saved.
bool hasCachePages(const QStringList& listed, const QString& cacheFolder);

// Removes the cache pages this window's scans wrote (`written`): another running copy may share the
// folder, and pages an earlier run left are not this window's to judge. A folder goes only when it is
// the program's own by its name ("Cache") and nothing is left in it; a link to a folder never goes.
void removeOwnCachePages(const QStringList& written, const QString& cacheFolder);
