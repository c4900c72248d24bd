/*
 * Two modal password dialogs: one compares a typed password with the expected one, the other
 * collects a new password after checking the current one. Both get the password to compare with
 * from their caller and store nothing themselves; they end with 1 on success and 0 on cancel. Each
 * constructor builds the named child widgets first and then connects the slots by those names.
 * Text changes decide whether the confirming button is enabled, and the click handlers make the
 * final comparison, leaving the dialog open when it fails.
 */
#include "Dialog_Admin.h"

#include "DialogFlags.h"
#include "NamedChild.h"

#include <UserPrompts.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace {

// Limits the edits of both dialogs, so a stored password longer than this could not be typed in to
// match.
constexpr int kMaxPasswordLength = 20;
// Applied through the OK button's state alone; the click handler does not measure the lengths
// again.
constexpr int kMinNewPasswordLength = 8;

} // namespace

Dialog_Admin::Dialog_Admin(const QString& password, QWidget* parent) : QDialog(parent), expected(password) {
    setObjectName(QStringLiteral("Dialog_Admin"));
    setWindowFlags(kCloseOnlyDialogFlags);
    resize(379, 119);
    setMaximumSize(400, 130);
    setWindowTitle(tr("Account sign in"));

    auto* lab_account = namedChild<QLabel>(this, "lab_account");
    lab_account->setMinimumWidth(54);
    lab_account->setText(tr("Account:"));
    auto* lab_adminIcon = namedChild<QLabel>(this, "lab_adminIcon");
    lab_adminIcon->setMaximumSize(20, 20);
    lab_adminIcon->setScaledContents(true);
    const QPixmap icon(QStringLiteral(":/images/image_rsc/actions/admin.png"));
    // Without the picture the label stays empty and the dialog works as before.
    if (!icon.isNull())
        lab_adminIcon->setPixmap(icon.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto* lab_accountName = namedChild<QLabel>(this, "lab_accountName");
    lab_accountName->setText(tr("Administrator"));
    auto* lab_password = namedChild<QLabel>(this, "lab_password");
    lab_password->setText(tr("password:"));
    lineEdit = namedChild<QLineEdit>(this, "lineEdit");
    lineEdit->setEchoMode(QLineEdit::Password);
    lineEdit->setMaxLength(kMaxPasswordLength);
    lineEdit->setMinimumWidth(150);
    lineEdit->setPlaceholderText(tr("Type password"));
    cbtn_showPassword = namedChild<QCheckBox>(this, "cbtn_showPassword");
    cbtn_showPassword->setText(tr("Show password"));
    btn_signIn = namedChild<QPushButton>(this, "btn_signIn");
    btn_signIn->setText(tr("Sign In"));
    // Matches the empty edit. textChanged fires only on a change, so the first state has to be set
    // by hand.
    btn_signIn->setEnabled(false);
    btn_cancel = namedChild<QPushButton>(this, "btn_cancel");
    btn_cancel->setText(tr("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lab_account, 0, 0);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(lab_adminIcon);
    accountRow->addWidget(lab_accountName);
    accountRow->addStretch(1);
    grid->addLayout(accountRow, 0, 1);
    grid->addWidget(lab_password, 1, 0);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(lineEdit, 1);
    passwordRow->addWidget(cbtn_showPassword);
    grid->addLayout(passwordRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_signIn);
    buttons->addWidget(btn_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Connects slots named on_<object name>_<signal> to the children found at this moment, so it
    // must come after the last widget is made. Renaming a widget or its slot alone breaks the
    // connection without a compile error.
    QMetaObject::connectSlotsByName(this);
}

void Dialog_Admin::on_lineEdit_textChanged(const QString& text) {
    btn_signIn->setEnabled(!text.isEmpty());
}

// Only the display changes; text() gives the real characters in either mode, so the comparison on
// sign-in is not affected.
void Dialog_Admin::on_cbtn_showPassword_toggled(bool checked) {
    lineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

void Dialog_Admin::on_btn_signIn_clicked() {
    // An exact comparison, case included. On a mismatch the typed text stays in place for another
    // try.
    if (lineEdit->text() == expected) {
        done(1);
        return;
    }
    userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                         tr("Password incorrect. Please try again."));
}

void Dialog_Admin::on_btn_cancel_clicked() {
    // 0 is QDialog::Rejected, the result that Escape and the title bar's close button give too, so
    // the caller has one value to test.
    done(0);
}

Dialog_PasswordChange::Dialog_PasswordChange(const QString& current, QWidget* parent)
    : QDialog(parent), currentPassword(current) {
    setObjectName(QStringLiteral("Dialog_PasswordChange"));
    setWindowFlags(kCloseOnlyDialogFlags);
    resize(440, 190);
    // At most as wide as designed; as tall as the fonts of this system need.
    setMaximumWidth(440);
    setWindowTitle(tr("Change password"));
    // One validator serves all three edits. It has no parent, so the destructor has to delete it.
    // A character outside the set, such as a space or a hyphen, is refused as it is typed, while
    // an empty edit is still allowed.
    validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9!@#%^&*()_]+$")));

    auto* grid = new QGridLayout(this);
    // The four arrays are read with the same row number, so their entries must stay in step.
    // Another row also means raising the loop's bound and moving the widgets placed at grid rows 3
    // to 5.
    const char* labelNames[] = {"lab_oldPassword", "lab_newPassword", "lab_confirmPassword"};
    const QString labelTexts[] = {tr("Old password:"), tr("New password:"), tr("Confirm new password:")};
    const char* editNames[] = {"lineEdit_oldPassword", "lineEdit_newPassword", "lineEdit_confirmPassword"};
    const QString placeholders[] = {tr("Type old password"), tr("Type new password"),
                                    tr("Retype new password")};
    for (int row = 0; row < 3; ++row) {
        auto* label = namedChild<QLabel>(this, labelNames[row]);
        label->setMinimumWidth(130);
        label->setText(labelTexts[row]);
        auto* edit = namedChild<QLineEdit>(this, editNames[row]);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kMaxPasswordLength);
        edit->setValidator(validator);
        edit->setPlaceholderText(placeholders[row]);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        edits.append(edit);
    }
    // Relies on the loop having appended the edits in row order: old, new, confirm.
    lineEdit_oldPassword = edits[0];
    lineEdit_newPassword = edits[1];
    lineEdit_confirmPassword = edits[2];
    cbtn_showPassword = namedChild<QCheckBox>(this, "cbtn_showPassword");
    cbtn_showPassword->setText(tr("Show password"));
    grid->addWidget(cbtn_showPassword, 3, 1);
    auto* label_4 = namedChild<QLabel>(this, "label_4");
    // The text brings its own line breaks; wrapping it again cut off its last line.
    label_4->setWordWrap(false);
    label_4->setText(
        tr("Password only allowed to use numbers, English and special characters.\nPassword length "
           "should between 8-20 charactors."));
    grid->addWidget(label_4, 4, 0, 1, 2);
    btn_ok = namedChild<QPushButton>(this, "btn_ok");
    btn_ok->setText(tr("OK"));
    // OK starts disabled, as all the edits are empty, and passwordEdited() decides from then on.
    btn_ok->setEnabled(false);
    btn_cancel = namedChild<QPushButton>(this, "btn_cancel");
    btn_cancel->setText(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The wrapped hint keeps all its lines.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    QMetaObject::connectSlotsByName(this);
}

Dialog_PasswordChange::~Dialog_PasswordChange() {
    // The edits are child widgets, destroyed only after this body by the base class, so they let
    // go of the validator before it is deleted.
    for (QLineEdit* edit : edits)
        edit->setValidator(nullptr);
    delete validator;
}

// Shared by the three textChanged slots, each passing the text of its own edit. With 8 characters
// in both new edits, typing the old password keeps OK disabled up to its 7th character and enables
// it at the 8th. A 5-character old password typed first does not hold OK back, because the later
// edits pass their own text instead.
void Dialog_PasswordChange::passwordEdited(const QString& text) {
    // The old password's length counts only while it is the edit being changed.
    btn_ok->setEnabled(text.size() >= kMinNewPasswordLength &&
                       lineEdit_newPassword->text().size() >= kMinNewPasswordLength &&
                       lineEdit_confirmPassword->text().size() >= kMinNewPasswordLength);
}

void Dialog_PasswordChange::on_lineEdit_oldPassword_textChanged(const QString& text) {
    passwordEdited(text);
}
void Dialog_PasswordChange::on_lineEdit_newPassword_textChanged(const QString& text) {
    passwordEdited(text);
}
void Dialog_PasswordChange::on_lineEdit_confirmPassword_textChanged(const QString& text) {
    passwordEdited(text);
}

void Dialog_PasswordChange::showRefusedTip(QLineEdit* edit) {
    // pos() is relative to the dialog, the edit's parent, so it is the dialog that maps it to the
    // screen. The tip appears at the edit's top left corner.
    QToolTip::showText(mapToGlobal(edit->pos()),
                       tr("Password only allowed to use numbers, English and special characters."));
}

void Dialog_PasswordChange::on_lineEdit_oldPassword_inputRejected() {
    showRefusedTip(lineEdit_oldPassword);
}
void Dialog_PasswordChange::on_lineEdit_newPassword_inputRejected() {
    showRefusedTip(lineEdit_newPassword);
}
void Dialog_PasswordChange::on_lineEdit_confirmPassword_inputRejected() {
    showRefusedTip(lineEdit_confirmPassword);
}

void Dialog_PasswordChange::on_cbtn_showPassword_toggled(bool checked) {
    for (QLineEdit* edit : edits)
        edit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::PasswordEchoOnEdit);
}

void Dialog_PasswordChange::on_btn_ok_clicked() {
    // The old password is checked first, so a wrong one is reported even when the two new ones
    // differ as well.
    if (lineEdit_oldPassword->text() != currentPassword) {
        userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                             tr("Old password incorrect.\nPlease try again."));
        return;
    }
    if (lineEdit_confirmPassword->text() != lineEdit_newPassword->text()) {
        userPrompts().inform(
            this, QMessageBox::Warning, tr("Warning"),
            tr("New password and confirm password are not matched.\nPlease make sure the two "
               "passwords are the same."));
        return;
    }
    // Set only after both checks have passed, so it is meaningful only when the dialog ended with
    // 1. Its length is 8 to 20, because any change to the new edit updates OK's state and the edit
    // takes no more than 20 characters.
    newPassword = lineEdit_newPassword->text();
    done(1);
}

void Dialog_PasswordChange::on_btn_cancel_clicked() {
    done(0);
}
