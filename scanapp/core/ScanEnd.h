// What the end of a scan tells the user: the box with its icon and text, whether it asks to scan on,
// and the red status line; and when the failure of the scan's text recognition is told, with the
// end of the scan when it is known by then, else in a box of its own once it is. No widgets: the
// window shows what these answer.
#pragma once

#include <QMessageBox>
#include <QString>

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
