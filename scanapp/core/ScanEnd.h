// What the end of a scan tells the user: the box with its icon and text, whether it asks to scan on,
// and the red status line; and when the failure of the scan's text recognition is told, with the
// end of the scan when it is known by then, else in a box of its own once it is. No widgets: the
// window shows what these answer.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

struct ScanEndBox {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString text;
    bool asksToContinue = true; // the box asks whether to scan on
    QString statusText;         // the red status line; empty: the status stays as it is
};

// The box at the end of a scan. endText: how the scan ended when not plainly (why the device
// stopped, pages lost; ScanSession::Ending), mayContinue: scanning on can work, recognitionFailed:
// the files whose text recognition failed and what became of them (empty when none failed or it is
// not known yet).
ScanEndBox scanEndBox(const QString& endText, bool mayContinue, const QString& recognitionFailed);

// The box of a recognition failure known only after its scan's end was told (the status line says it
// already, as soon as it is known).
ScanEndBox lateRecognitionBox(const QString& recognitionFailed);

// When a scan's recognition failure is told. GUI thread.
class RecognitionReport {
public:
    // A scan that recognises its files began: its recognition runs.
    void started();
    // The recognition of the scan's files ended, failedText naming those not recognised (empty: all
    // were). Answers what to tell in a box of its own now: the failure, when the scan's end was
    // already told; empty when it waits for the end (or nothing failed).
    QString ended(const QString& failedText);
    // The end of the scan is told now: the failure to tell with it (empty: none known yet). A failure
    // known later is told by itself.
    QString takeForEnd();

private:
    enum class State { Idle, Running, Ended };
    State state_ = State::Idle;
    QString held_;
};

// What the start of the program found of batches a killed or crashed run left (BatchRecovery.h).
struct RecoveredBatches {
    // A journal that could not be used: the batch folder it lies in (or its record, when that names
    // none) and why.
    struct Unusable {
        QString folder;
        QString reason;
        bool operator==(const Unusable& other) const {
            return folder == other.folder && reason == other.reason;
        }
    };
    // A journal whose file could not be made yet: its batch folder, its pages and why; its pages are
    // kept for the next start, and told at every start until the file is made.
    struct Unmade {
        QString folder;
        int pages = 0;
        int error = 0;
    };
    QStringList files;            // batch files made from journals (or found made), by their paths
    QList<Unmade> unmade;         // journals whose file could not be made yet
    QVector<Unusable> unusable;   // journals that could not be used, each told once
    QStringList recognitionNotes; // what became of each file of a recognition batch that did not end
    // Pages of a journal that could not be read (missing, cut short or damaged), left out of its
    // file: the file made (or the name the batch was opened under, when no page could be read) and
    // the pages' numbers in the batch, from 1.
    struct UnreadablePages {
        QString file;
        QList<int> pages;
    };
    QList<UnreadablePages> unreadable;
};

// The text of the box telling what the start found (files made, pages that could not be saved,
// journals that could not be used, what became of recognition batches); empty when there is nothing
// to tell. *warning: whether it is told as a warning (something could not be done).
QString recoveredBatchesText(const RecoveredBatches& recovered, bool* warning = nullptr);
