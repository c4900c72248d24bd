// The one seam through which the maintenance tool asks the user: message boxes and file choosers.
// Tests install their own answers so that no modal box blocks them.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal box with an OK button.
    virtual void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text) = 0;
    // A modal box with Yes and No; true only for Yes.
    virtual bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                          const QString& text) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
};

// The prompts in use: message boxes and file dialogs unless replaced.
UserPrompts& userPrompts();
// Replaces the prompts (null restores the default); the caller keeps ownership.
void setUserPrompts(UserPrompts* prompts);
