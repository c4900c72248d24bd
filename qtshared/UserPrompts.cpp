#include "UserPrompts.h"

#include <QAtomicPointer>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// What a window manager's title bar takes beside the title: the window's icon, its buttons and
// their padding.
constexpr int kTitleBarAllowance = 130;

} // namespace

QMessageBox::StandardButton yesNoDefaultButton(YesEffect effect) {
    return effect == YesEffect::Destroys ? QMessageBox::No : QMessageBox::Yes;
}

QMessageBox::StandardButton escapeButtonOf(QMessageBox::StandardButtons buttons) {
    if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
    std::vector<QMessageBox::StandardButton> all;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit) all.push_back(QMessageBox::StandardButton(bit));
    if (all.size() == 1) return all.front();
    // Among several, the one button that rejects (Close, Abort), else the one that says no.
    auto onlyOneOf = [&](std::initializer_list<QMessageBox::StandardButton> kinds) {
        QMessageBox::StandardButton found = QMessageBox::NoButton;
        int count = 0;
        for (QMessageBox::StandardButton button : all)
            if (std::find(kinds.begin(), kinds.end(), button) != kinds.end()) {
                found = button;
                ++count;
            }
        return count == 1 ? found : QMessageBox::NoButton;
    };
    const QMessageBox::StandardButton rejecting = onlyOneOf({QMessageBox::Close, QMessageBox::Abort});
    if (rejecting != QMessageBox::NoButton) return rejecting;
    return onlyOneOf({QMessageBox::No, QMessageBox::NoToAll});
}

void fitMessageBoxToTitle(QMessageBox& box) {
    // A box sizes itself by its text; with a short text a window manager cuts the title to "...".
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarAllowance;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

namespace {

// The message handler that was there before openUrl's, while openUrl runs.
QAtomicPointer<void(QtMsgType, const QMessageLogContext&, const QString&)> handlerBeforeOpenUrl;

// Qt tells the terminal when it finds no program to open a URL with; whoever asked tells the user in
// a box of their own, so that line is not printed beside it. Everything else goes on as before.
void withoutNoLauncherWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("Unable to detect a launcher")) ||
                                 message.startsWith(QLatin1String("Unable to detect a web browser"))))
        return;
    if (QtMessageHandler before = handlerBeforeOpenUrl.loadAcquire()) before(type, context, message);
}

// A program Qt opens a file with on this desktop: the desktop's own opener, else the one of KDE or
// GNOME (Qt takes those on their desktops only; either present is taken as one).
bool fileOpenerAvailable() {
    for (const char* program : {"xdg-open", "kfmclient", "gnome-open"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) return true;
    return false;
}

class DialogPrompts : public UserPrompts {
public:
    void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) override {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        // A box without a standard icon shows the program's, as an about box does.
        if (icon == QMessageBox::NoIcon && parent) {
            const QIcon programIcon = parent->window()->windowIcon();
            if (!programIcon.isNull())
                box.setIconPixmap(programIcon.pixmap(programIcon.actualSize(QSize(64, 64))));
        }
        fitMessageBoxToTitle(box);
        box.exec();
    }
    bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  YesEffect effect) override {
        return ask(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No,
                   yesNoDefaultButton(effect)) == QMessageBox::Yes;
    }
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        QMessageBox box(icon, title, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
        // Set, not left to the box's own guess, so that the fake prompts answer Escape the same way.
        const QMessageBox::StandardButton escape = escapeButtonOf(buttons);
        if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);
        fitMessageBoxToTitle(box);
        box.exec();
        const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
        return clicked != QMessageBox::NoButton ? clicked : escape;
    }
    int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QStringList& buttons, int cancelIndex, int defaultIndex) override {
        QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
        std::vector<QPushButton*> added;
        for (int i = 0; i < buttons.size(); ++i)
            added.push_back(box.addButton(buttons[i], i == cancelIndex ? QMessageBox::RejectRole
                                                                       : QMessageBox::ActionRole));
        if (cancelIndex >= 0 && cancelIndex < buttons.size()) box.setEscapeButton(added[cancelIndex]);
        if (defaultIndex >= 0 && defaultIndex < buttons.size()) box.setDefaultButton(added[defaultIndex]);
        fitMessageBoxToTitle(box);
        box.exec();
        const auto clicked = std::find(added.begin(), added.end(), box.clickedButton());
        return clicked == added.end() ? cancelIndex : static_cast<int>(clicked - added.begin());
    }
    QColor chooseColor(QWidget* parent, const QColor& initial, const QString& title) override {
        return QColorDialog::getColor(initial, parent, title);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }
    bool openUrl(const QUrl& url) override {
        // Without a program to open it with, the file is not opened, and the caller says so.
        if (url.isLocalFile() && !fileOpenerAvailable()) return false;
        handlerBeforeOpenUrl.storeRelease(qInstallMessageHandler(withoutNoLauncherWarning));
        const bool opened = QDesktopServices::openUrl(url);
        qInstallMessageHandler(handlerBeforeOpenUrl.loadAcquire());
        return opened;
    }
};

DialogPrompts defaultPrompts;
// Set by tests on the GUI thread; read wherever a prompt is shown.
QAtomicPointer<UserPrompts> installedPrompts;

} // namespace

UserPrompts& userPrompts() {
    UserPrompts* installed = installedPrompts.loadAcquire();
    return installed ? *installed : defaultPrompts;
}

void setUserPrompts(UserPrompts* prompts) {
    installedPrompts.storeRelease(prompts);
}
