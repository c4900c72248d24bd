// The application's update: what the version server offers, and the package download with its
// progress (the download call is a parameter, so any version client can drive the dialog).
#pragma once

#include "Dialog_updateProgress.h"

#include <VLVersion.h>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class VersionDll;

// Shows the first entry of the server's list against the installed version; "upgrade" chooses it.
class Dialog_upgrade : public QDialog {
    Q_OBJECT
public:
    Dialog_upgrade(VersionDll* binding, VersionEntry* list, QWidget* parent = nullptr);

    // The version chosen by the upgrade button; empty before.
    QString version() const { return chosenVersion; }
    // The label's text for a comparison of the installed with the offered version (below 0: newer).
    static QString detectText(int comparison, const QString& currentVersion, const QString& offeredVersion,
                              const QString& description);

    QLabel* label_detectResult = nullptr;
    QPushButton* pbtn_upgrade = nullptr;

public slots:
    void on_pbtn_upgrade_clicked();

private:
    VersionDll* binding;
    VersionEntry* list;
    QString chosenVersion;
};
