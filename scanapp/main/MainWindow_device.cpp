// The device service commands, help and about.
#include "MainWindow.h"

#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include <UserPrompts.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

bool MainWindow::deviceOpen() const {
    return false;
}

void MainWindow::on_act_help_triggered() {
    const QString manual =
        QCoreApplication::applicationDirPath() + QStringLiteral("/VorlaScan_App_Help_manual.pdf");
    if (QFileInfo::exists(manual)) {
        userPrompts().openUrl(QUrl::fromLocalFile(manual));
        return;
    }
    userPrompts().inform(this, QMessageBox::Warning, tr("Error"),
                         tr("Document missing! It would be deleted or renamed."));
}
