#include "ServiceErrorBox.h"

#include <BusyRequestDialog.h>
#include <UserPrompts.h>

#include <QCoreApplication>

namespace {

// The box's own translation context, shared by every command that shows it.
struct ServiceErrorBox {
    Q_DECLARE_TR_FUNCTIONS(ServiceErrorBox)
};

} // namespace

void showServiceError(QWidget* parent, const QString& text) {
    userPrompts().inform(parent, QMessageBox::Critical, ServiceErrorBox::tr("error"), text);
}

void showServerUnreachable(QWidget* parent) {
    showServiceError(parent, BusyRequestDialog::unreachableText());
}
