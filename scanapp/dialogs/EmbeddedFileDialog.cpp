#include "EmbeddedFileDialog.h"

#include "shared/FileNameValidator.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>

void embedSaveFileDialog(QFileDialog* fileDialog, const QStringList& filters) {
    fileDialog->setAcceptMode(QFileDialog::AcceptSave);
    fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    fileDialog->setOption(QFileDialog::ReadOnly, true);
    fileDialog->setWindowFlags(Qt::Widget); // reparenting hides it; the owner shows it
    fileDialog->setSizeGripEnabled(false);
    fileDialog->setNameFilter(filters.join(QStringLiteral(";;")));
    if (QLineEdit* edit = fileDialogNameEdit(fileDialog))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(kFileNamePattern), edit));
    fileDialog->setVisible(true);
}

QLineEdit* fileDialogNameEdit(QFileDialog* fileDialog) {
    return fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton* fileDialogAcceptButton(QFileDialog* fileDialog) {
    auto* box = fileDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box) return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

QListView* fileDialogListView(QFileDialog* fileDialog) {
    return fileDialog->findChild<QListView*>(QStringLiteral("listView"));
}
