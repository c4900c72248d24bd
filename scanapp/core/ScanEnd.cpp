/*
 * Builds the texts shown when a scan ends and when interrupted batches are recovered; nothing is
 * displayed here. RecognitionReport settles which box tells of a failed recognition: a failure
 * that arrives before the scan's end is held for scanEndBox, and a later one goes straight back to
 * the caller, for which lateRecognitionBox makes a box of its own. started must therefore precede
 * ended, and takeForEnd closes the round.
 */
#include "ScanEnd.h"

#include "SaveRules.h"

#include <QCoreApplication>

namespace {

// An empty type that exists to give tr the context "ScanEnd" in free functions; renaming the
// context would lose the existing translations.
struct ScanEndText {
    Q_DECLARE_TR_FUNCTIONS(ScanEnd)
};

// The texts of what the start found, in the catalogue context they have always had.
struct RecoveryText {
    Q_DECLARE_TR_FUNCTIONS(BatchRecovery)
};

QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

ScanEndBox scanEndBox(const QString& endText, bool mayContinue, const QString& recognitionFailed) {
    ScanEndBox box;
    // With nothing to report, the box keeps its default icon and an empty status text.
    if (endText.isEmpty() && recognitionFailed.isEmpty()) {
        box.text = ScanEndText::tr("This scan is complete. Do you want to continue scanning?");
        return box;
    }
    box.icon = QMessageBox::Warning;
    QStringList lines;
    if (!endText.isEmpty()) lines << endText;
    if (!recognitionFailed.isEmpty()) lines << recognitionFailed;
    // The status bar keeps the first line: a disconnected scanner is no longer called open.
    box.statusText = firstLine(lines.first());
    box.asksToContinue = mayContinue;
    if (mayContinue)
        lines << (endText.isEmpty()
                      ? ScanEndText::tr("This scan is complete. Do you want to continue scanning?")
                      : ScanEndText::tr("Do you want to continue scanning?"));
    box.text = lines.join(QLatin1Char('\n'));
    return box;
}

ScanEndBox lateRecognitionBox(const QString& recognitionFailed) {
    ScanEndBox box;
    box.icon = QMessageBox::Warning;
    box.text = recognitionFailed;
    box.asksToContinue = false;
    return box;
}

// Clears any text held from an earlier scan, so it cannot appear at the end of this one.
void RecognitionReport::started() {
    state_ = State::Running;
    held_.clear();
}

// An empty answer means either that the text is held for the scan's end or that nothing failed.
// Once takeForEnd has run, the state is Idle and the text is returned for showing at once.
QString RecognitionReport::ended(const QString& failedText) {
    if (state_ == State::Running) {
        state_ = State::Ended;
        held_ = failedText;
        return QString();
    }
    return failedText;
}

// If the recognition is still running, nothing is held and the state becomes Idle all the same;
// that is what makes the later call of ended return its text instead of storing it for an end that
// has passed.
QString RecognitionReport::takeForEnd() {
    const QString held = state_ == State::Ended ? held_ : QString();
    state_ = State::Idle;
    held_.clear();
    return held;
}

// Each kind of finding adds its own lines, and with no findings the text is empty. Saved files
// alone leave *warning false; the four other kinds set it. `warning` may be null.
QString recoveredBatchesText(const RecoveredBatches& recovered, bool* warning) {
    QStringList lines;
    if (!recovered.files.isEmpty())
        //: %1 lists the files
        lines << RecoveryText::tr("The pages of a batch scan that was interrupted were saved as %1")
                     .arg(recovered.files.join(QLatin1String(", ")));
    for (const RecoveredBatches::UnreadablePages& unreadable : recovered.unreadable) {
        QStringList numbers;
        // Pages 3 and 5 become "3, 5" with the plural sentence, a single page the singular one.
        // Number list and file name go into one arg call, so a "%1" within the file name is not
        // taken for a placeholder.
        for (const int page : unreadable.pages)
            numbers << QString::number(page);
        //: %1 lists page numbers, %2 is a file
        lines << (numbers.size() == 1
                      ? RecoveryText::tr(
                            "Page %1 of %2, a batch scan that was interrupted, could not be read")
                      : RecoveryText::tr(
                            "Pages %1 of %2, a batch scan that was interrupted, could not be read"))
                     .arg(numbers.join(QLatin1String(", ")), unreadable.file);
    }
    for (const RecoveredBatches::Unmade& unmade : recovered.unmade) {
        if (unmade.pages == 1)
            //: %1 is a folder, %2 the reason
            lines << RecoveryText::tr("1 page of a batch scan that was interrupted in %1 could not be saved "
                                      "yet: %2; it is kept there for the next start")
                         .arg(unmade.folder, errorText(unmade.error));
        else
            //: %1 is the number of pages (two or more), %2 a folder, %3 the reason
            lines << RecoveryText::tr("%1 pages of a batch scan that was interrupted in %2 could not be "
                                      "saved yet: %3; they are kept there for the next start")
                         .arg(unmade.pages)
                         .arg(unmade.folder, errorText(unmade.error));
    }
    for (const RecoveredBatches::Unusable& unusable : recovered.unusable)
        //: %1 is a folder, %2 the reason
        lines << RecoveryText::tr("A batch scan that was interrupted in %1 cannot be taken up: %2")
                     .arg(unusable.folder, unusable.reason);
    if (!recovered.recognitionNotes.isEmpty())
        //: %1 says what became of each file
        lines << RecoveryText::tr("Text recognition of a batch scan that was interrupted did not end: %1")
                     .arg(recovered.recognitionNotes.join(QLatin1String("; ")));
    if (warning)
        *warning = !recovered.unmade.isEmpty() || !recovered.unreadable.isEmpty() ||
                   !recovered.unusable.isEmpty() || !recovered.recognitionNotes.isEmpty();
    return lines.join(QLatin1Char('\n'));
}
