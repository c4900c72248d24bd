// Saves pictures of the save-as and export dialogs as the main window opens them, for looking at them:
//   main_window_output_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "dialogs/Dialog_Export.h"
#include "dialogs/Dialog_SaveAs.h"
#include <FakeUserPrompts.h>
#include "views/VLImgThumb.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString& folder = program.folder;
    const QString& language = program.language;

    QTemporaryDir pages;
    if (!pages.isValid()) return 1;
    const QString page = writePlainPage(pages.path() + QStringLiteral("/page.png"));
    if (page.isEmpty()) return 1;

    FakeUserPrompts prompts;
    prompts.openAnswers = QStringList{page};
    MainWindow window(language);
    window.show();
    window.form()->act_open->trigger();
    const QString suffix = program.pictureSuffix();
    window.runDialog = [&](QDialog* dialog) {
        QString name;
        if (auto* saveAs = qobject_cast<Dialog_SaveAs*>(dialog)) {
            saveAs->setDirectory(pages.path());
            name = QStringLiteral("save-as");
        } else if (auto* options = qobject_cast<Dialog_Export*>(dialog)) {
            options->embeddedFileDialog()->setDirectory(pages.path());
            name = QStringLiteral("export");
        }
        dialog->show();
        QCoreApplication::processEvents();
        if (!name.isEmpty()) dialog->grab().save(folder + QStringLiteral("from-window-") + name + suffix);
        // The list of formats, opened: on a screen of its own (under a window manager) the whole screen
        // is taken, as the list is a window of its own.
        auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!name.isEmpty() && formats && QGuiApplication::platformName() == QLatin1String("xcb")) {
            formats->showPopup();
            QTest::qWait(500);
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(folder + QStringLiteral("from-window-") + name +
                                           QStringLiteral("-formats") + suffix);
            formats->hidePopup();
        }
        dialog->hide();
        return int(QDialog::Rejected);
    };
    window.form()->act_saveAs->trigger();
    window.form()->act_Export->trigger();
    return 0;
}
