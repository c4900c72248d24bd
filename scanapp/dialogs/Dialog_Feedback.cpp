#include "Dialog_Feedback.h"

#include "DialogFlags.h"
#include "ServiceErrorBox.h"

#include <BusyRequestDialog.h>
#include <UserPrompts.h>
#include <VLBase.h>
#include "core/VersionDll.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// What a line edit keeps free on each side of its text, besides its frame and margins.
constexpr int kLineEditInnerMargin = 2;

// Makes the edit at least wide enough for its whole placeholder, which says what belongs there.
void fitPlaceholder(QLineEdit* edit) {
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    // Rounded up from the exact advance: eliding measures to a fraction of a pixel.
    const int textWidth = qCeil(QFontMetricsF(edit->font()).horizontalAdvance(edit->placeholderText())) + 1;
    const int width = textWidth + 2 * kLineEditInnerMargin + text.left() + text.right() + contents.left() +
                      contents.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QSize needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                         QSize(width, edit->sizeHint().height()), edit);
    edit->setMinimumWidth(needed.width());
}

} // namespace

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
    textEdit->setTabChangesFocus(true); // Tab goes on to the contact, as in every other form
    textEdit->setPlaceholderText(tr("Please leave your valuable comments and suggestions (required field)."));
    column->addWidget(textEdit);
    auto* contactRow = new QHBoxLayout;
    auto* label_contact = new QLabel(tr("contact:"), this);
    label_contact->setObjectName(QStringLiteral("label_contact"));
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setPlaceholderText(tr("Please leave your phone number, QQ or email address (required field)."));
    fitPlaceholder(lineEdit);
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
    // The send runs on a worker so that the window stays alive; the typed text stays in the dialog
    // until the server has taken it, so that nothing is lost when the network fails.
    VersionDll* binding = versionDll;
    const QByteArray content = comment.toUtf8();
    const QByteArray contactBytes = contact.toUtf8();
    const BusyRequestOutcome outcome = runBusyRequest(
        this, tr("Sending your feedback..."),
        [binding, content, contactBytes] {
            return binding ? binding->PostUserFeedback("Scanner", "Vorla", "feedback", content.constData(),
                                                       contactBytes.constData())
                           : 1;
        },
        [binding] {
            if (binding) binding->CancelRequests();
        });
    if (outcome.cancelled) return;
    if (outcome.result == 0) {
        userPrompts().inform(this, QMessageBox::Information, tr("tip"), tr("submit succeed."));
        close();
        return;
    }
    if (outcome.result == VL_SERVER_UNREACHABLE)
        showServerUnreachable(this);
    else
        showServiceError(this, tr("submit failed."));
}

void Dialog_Feedback::on_pbtn_cancel_clicked() {
    close();
}
