/*
 * Shows each outcome in a modal box; exec() runs its own event loop, so a call returns only once
 * the box is closed.
 */
#include "OutcomeMessages.h"

#include <QMessageBox>

namespace vlupgrade {

void MessageBoxOutcomeMessages::showInformation(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.exec();
}

void MessageBoxOutcomeMessages::showCritical(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace vlupgrade
