/*
 * Prepares Qt's file dialog for use as a child widget and looks up its inner widgets by object
 * name. The name edit gets a validator, and characters it refuses lead to one delayed message
 * rather than one for each refusal.
 */
#include "EmbeddedFileDialog.h"

#include "shared/FileNameValidator.h"

#include <UserPrompts.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

void embedSaveFileDialog(QFileDialog* fileDialog, const QStringList& filters) {
    fileDialog->setAcceptMode(QFileDialog::AcceptSave);
    // The lookups below search for Qt's own child widgets, which a native dialog would not offer.
    fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    fileDialog->setOption(QFileDialog::ReadOnly, true);
    fileDialog->setWindowFlags(Qt::Widget); // reparenting hides it; the owner shows it
    fileDialog->setSizeGripEnabled(false);
    // Qt separates the entries of a filter list with two semicolons.
    fileDialog->setNameFilter(filters.join(QStringLiteral(";;")));
    if (QLineEdit* edit = fileDialogNameEdit(fileDialog)) limitToFileNameCharacters(edit);
    fileDialog->setVisible(true);
}

void limitToFileNameCharacters(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(kFileNamePattern), edit));
    // Told after the key or paste has been handled, once for a burst of refusals.
    auto* pending = new QObject(edit);
    // As a child of the edit and the context of both the connection and the timer, this object
    // ends them when the edit is destroyed, so neither lambda can run with a dangling edit.
    pending->setObjectName(QStringLiteral("fileNameRefusal"));
    QObject::connect(edit, &QLineEdit::inputRejected, pending, [edit, pending] {
        // The first refusal sets the flag and starts the timer; further ones return here until it
        // fires. Three refusals in one paste thus give one message.
        if (pending->property("queued").toBool()) return;
        pending->setProperty("queued", true);
        QTimer::singleShot(0, pending, [edit, pending] {
            // Cleared before the message is shown, so that a later refusal is reported again.
            pending->setProperty("queued", false);
            userPrompts().inform(edit->window(), QMessageBox::Warning,
                                 QCoreApplication::translate("EmbeddedFileDialog", "Invalid file name"),
                                 QCoreApplication::translate("EmbeddedFileDialog",
                                                             "A file name cannot contain any of these "
                                                             "characters:\n\\ / : * ? \" < > |"));
        });
    });
}

QLineEdit* fileDialogNameEdit(QFileDialog* fileDialog) {
    return fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton* fileDialogAcceptButton(QFileDialog* fileDialog) {
    auto* box = fileDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box) return nullptr;
    // The first button with the accept role is taken; a box without one gives null, as does a
    // missing box.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

QListView* fileDialogListView(QFileDialog* fileDialog) {
    return fileDialog->findChild<QListView*>(QStringLiteral("listView"));
}
