// The one seam through which the suite's Qt programs ask the user: message boxes, questions, colour
// and file choosers, and opening files or links with the desktop. Tests install their own answers
// (FakeUserPrompts.h) so that no modal box blocks them and no program is started.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// What the Yes of a question does to what the user has. A question whose Yes deletes, clears, resets,
// replaces or discards says Destroys: its default button is then No, so that Enter, like Escape and
// the close button, keeps everything.
enum class YesEffect { Keeps, Destroys };

// The button Enter takes in a Yes and No question: No when Yes destroys, else Yes. The one rule
// both the real boxes and the tests' fake prompts follow.
QMessageBox::StandardButton yesNoDefaultButton(YesEffect effect);

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal box with an OK button.
    virtual void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text) = 0;
    // A modal box with Yes and No; true only for Yes. Escape and the close button answer No; Enter
    // answers yesNoDefaultButton(effect).
    virtual bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          YesEffect effect) = 0;
    // A modal box with the given buttons; answers the button chosen. Escape and closing the box
    // answer its escape button (escapeButtonOf); Enter answers defaultButton when one is given.
    virtual QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    // A modal box with buttons of the caller's own texts, in the order given; answers the index of the
    // button chosen. The button at cancelIndex stands for Escape and for closing the box, which then
    // answer cancelIndex (-1: the box has no such button and cannot be closed without a choice). The
    // button at defaultIndex takes Enter (-1: none).
    virtual int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                       const QStringList& buttons, int cancelIndex, int defaultIndex) = 0;
    // An invalid colour when the user cancels.
    virtual QColor chooseColor(QWidget* parent, const QColor& initial, const QString& title) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filter) = 0;
    // Does not ask about an existing file: the name may still change (a suffix added), so the caller
    // asks about the final one (SaveFileChoice.h).
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
    // Opens a local file or a link with the desktop's program for it; false when nothing could.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The prompts in use: Qt's message boxes, dialogs and desktop services unless replaced.
UserPrompts& userPrompts();
// Replaces the prompts (null restores the default); the caller keeps ownership.
void setUserPrompts(UserPrompts* prompts);

// The button that Escape and the close button of a box with these buttons choose: Cancel when there
// is one, else the only button, else the one button that rejects or says no (No of Yes and No);
// NoButton when none qualifies (such a box cannot be closed without a choice).
QMessageBox::StandardButton escapeButtonOf(QMessageBox::StandardButtons buttons);

// Widens the box, before it is shown, so that a window manager's title bar has room for its whole
// title. The prompts do it for every box they show; for boxes built elsewhere.
void fitMessageBoxToTitle(QMessageBox& box);
