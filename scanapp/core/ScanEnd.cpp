#include "ScanEnd.h"

#include <QCoreApplication>

namespace {

struct ScanEndText {
    Q_DECLARE_TR_FUNCTIONS(ScanEnd)
};

QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

ScanEndBox scanEndBox(const QString& endText, bool mayContinue, const QString& recognitionFailed) {
    ScanEndBox box;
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

void RecognitionReport::started() {
    state_ = State::Running;
    held_.clear();
}

QString RecognitionReport::ended(const QString& failedText) {
    if (state_ == State::Running) {
        state_ = State::Ended;
        held_ = failedText;
        return QString();
    }
    return failedText;
}

QString RecognitionReport::takeForEnd() {
    const QString held = state_ == State::Ended ? held_ : QString();
    state_ = State::Idle;
    held_.clear();
    return held;
}
