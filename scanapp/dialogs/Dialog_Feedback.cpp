#include "Dialog_Feedback.h"

#include "DialogFlags.h"

#include <UserPrompts.h>
#include "core/VersionDll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

Dialog_Feedback::Dialog_Feedback(VersionDll* binding, QWidget* parent)
    : QDialog(parent), versionDll(binding) {
    setObjectName(QStringLiteral("Dialog_Feedback"));
    resize(488, 281);
    auto* column = new QVBoxLayout(this);
    auto* label_feedback = new QLabel(tr("feedback:"), this);
    label_feedback->setObjectName(QStringLiteral("label_feedback"));
    column->addWidget(label_feedback);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAcceptRichText(false);
    textEdit->setPlaceholderText(tr("Please leave your valuable comments and suggestions (required field)."));
    column->addWidget(textEdit);
    auto* contactRow = new QHBoxLayout;
    auto* label_contact = new QLabel(tr("contact:"), this);
    label_contact->setObjectName(QStringLiteral("label_contact"));
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setPlaceholderText(tr("Please leave your phone number, QQ or email address (required field)."));
    contactRow->addWidget(label_contact);
    contactRow->addWidget(lineEdit, 1);
    column->addLayout(contactRow);
    auto* buttons = new QHBoxLayout;
    pbtn_submit = new QPushButton(tr("submit"), this);
    pbtn_submit->setObjectName(QStringLiteral("pbtn_submit"));
    pbtn_cancel = new QPushButton(tr("cancel"), this);
    pbtn_cancel->setObjectName(QStringLiteral("pbtn_cancel"));
    buttons->addStretch(1);
    buttons->addWidget(pbtn_submit);
    buttons->addWidget(pbtn_cancel);
    column->addLayout(buttons);
    setWindowTitle(tr("feedback"));
    setWindowFlags(kCloseOnlyDialogFlags);
    QMetaObject::connectSlotsByName(this);
}

void Dialog_Feedback::on_pbtn_submit_clicked() {
    const QString comment = textEdit->toPlainText();
    const QString contact = lineEdit->text();
    if (textEdit->document()->isEmpty()) {
        userPrompts().inform(this, QMessageBox::Critical, tr("error"),
                             tr("Comments and suggestions cannot be empty."));
        return;
    }
    if (contact.isEmpty()) {
        userPrompts().inform(this, QMessageBox::Critical, tr("error"),
                             tr("The contact information column cannot be empty."));
        return;
    }
    const int result =
        versionDll ? versionDll->PostUserFeedback("Scanner", "Vorla", "feedback",
                                                  comment.toUtf8().constData(), contact.toUtf8().constData())
                   : 1;
    if (result == 0)
        userPrompts().inform(this, QMessageBox::Information, tr("tip"), tr("submit succeed."));
    else
        userPrompts().inform(this, QMessageBox::Critical, tr("error"), tr("submit failed."));
    close();
}

void Dialog_Feedback::on_pbtn_cancel_clicked() {
    close();
}
