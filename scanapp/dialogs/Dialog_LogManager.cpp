/*
 * Shows the log files of one fixed folder and acts on them by name. The constructor builds the
 * widgets in code, asks the base library for the folder and fills the list; the slots then join
 * that folder with an item's text to copy, delete or open a file. The folder and suffix do not
 * change while the dialog lives, so list entries can stay bare file names. Clearing reads the
 * folder again instead of relying on the list.
 */
#include "Dialog_LogManager.h"

#include "NamedChild.h"
#include "shared/ConfigAccess.h"
#include <TextBuffer.h>
#include <UserPrompts.h>
#include <VLBase.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

Dialog_LogManager::Dialog_LogManager(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dialog_LogManager"));
    resize(487, 354);
    setWindowTitle(tr("Dialog"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btn_directory = namedChild<QPushButton>(this, "btn_directory");
    btn_directory->setText(tr("Directory..."));
    lineEdit_directory = namedChild<QLineEdit>(this, "lineEdit_directory");
    lineEdit_directory->setReadOnly(true);
    auto* lab_fileType = namedChild<QLabel>(this, "lab_fileType");
    lab_fileType->setText(tr("File Type:"));
    cbox_fileType = namedChild<QComboBox>(this, "cbox_fileType");
    cbox_fileType->addItems({tr("All(*.*)"), tr("Image(*.jpg,*.bmp,*.png,*.tif)"), tr("PDF(*.pdf)"),
                             tr("Text(*.txt)"), tr("Config(*.ini,*.xml)"), tr("Website(*.html)"),
                             tr("VLlog(*.VLLog)")});
    top->addWidget(btn_directory);
    top->addWidget(lineEdit_directory, 1);
    top->addWidget(lab_fileType);
    top->addWidget(cbox_fileType);
    column->addLayout(top);
    auto* line = namedChild<QFrame>(this, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    listWidget = namedChild<QListWidget>(this, "listWidget");
    column->addWidget(listWidget);
    auto* buttons = new QHBoxLayout;
    btn_clear = namedChild<QPushButton>(this, "btn_clear");
    btn_clear->setText(tr("Clear"));
    btn_export = namedChild<QPushButton>(this, "btn_export");
    btn_export->setText(tr("Export..."));
    btn_cancel = namedChild<QPushButton>(this, "btn_cancel");
    btn_cancel->setText(tr("Cancel"));
    buttons->addWidget(btn_clear);
    buttons->addStretch(1);
    buttons->addWidget(btn_export);
    buttons->addWidget(btn_cancel);
    column->addLayout(buttons);

    // The callback reports anything but VL_OK as a buffer too small. The bytes come back in the
    // ANSI code page, hence the conversion to UTF-8 before QString takes them. This must precede
    // logFileNames(), which reads logFolder.
    logFolder = QString::fromStdString(ansiToUtf8(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetLogFilePath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    })));
    lineEdit_directory->setText(logFolder);
    // Index 6 is the last of the seven entries added above, so a change to their order must change
    // it here too. Its text is rebuilt from the suffix the listing filters by: "log" gives
    // "log(*.log)".
    cbox_fileType->setItemText(6, suffix + QStringLiteral("(*.") + suffix + QLatin1Char(')'));
    cbox_fileType->setCurrentIndex(6);
    // Wide enough for the one entry it shows, whatever the others need.
    cbox_fileType->setFixedWidth(
        cbox_fileType->fontMetrics().horizontalAdvance(cbox_fileType->currentText()) + 40);
    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The folder and type are for display only: no slot handles a change of either.
    btn_directory->setEnabled(false);
    cbox_fileType->setEnabled(false);
    listWidget->addItems(logFileNames());
    if (listWidget->count() == 0) btn_export->setEnabled(false);
    // Slots are matched to children by object name, as in btn_export with on_btn_export_clicked,
    // so this runs after the widgets exist, and renaming one side alone breaks the link.
    QMetaObject::connectSlotsByName(this);
}

QStringList Dialog_LogManager::logFileNames() const {
    // Gives names without the folder, in no particular order; a missing folder gives an empty
    // list.
    return QDir(logFolder).entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Unsorted);
}

void Dialog_LogManager::on_btn_export_clicked() {
    const QList<QListWidgetItem*> selected = listWidget->selectedItems();
    if (selected.isEmpty()) {
        userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                             tr("Please select file in the list."));
        return;
    }
    const QString target = userPrompts().existingFolder(nullptr, tr("Choose saving path"), QString());
    // An empty folder means none was chosen, so nothing is copied and no closing message appears.
    if (target.isEmpty()) return;
    // QFile::copy never overwrites: a file already there is left as it is.
    for (const QListWidgetItem* item : selected)
        QFile::copy(logFolder + QLatin1Char('/') + item->text(), target + QLatin1Char('/') + item->text());
    userPrompts().inform(this, QMessageBox::Information, tr("Information"), tr("Log files export finished."));
}

void Dialog_LogManager::on_btn_cancel_clicked() {
    close();
}

void Dialog_LogManager::on_btn_clear_clicked() {
    if (!userPrompts().askYesNo(this, QMessageBox::Question, tr("Question"),
                                tr("All log files will be cleared.\nContinue to clear?"),
                                YesEffect::Destroys))
        return;
    // Read after the question is answered, so log files created since the dialog opened are
    // deleted too.
    const QStringList names = logFileNames();
    // Paired with VLBase_EnableInfo below: a return added between the two would leave the logger
    // paused.
    VLBase_DisableInfo();
    for (const QString& name : names)
        QFile::remove(logFolder + QLatin1Char('/') + name);
    VLBase_EnableInfo();
    listWidget->clear();
    btn_export->setEnabled(false);
    userPrompts().inform(this, QMessageBox::Information, tr("Information"), tr("All log files cleared."));
}

void Dialog_LogManager::on_listWidget_itemDoubleClicked(QListWidgetItem* item) {
    // fromLocalFile keeps characters such as # in the path from being taken as URL syntax.
    if (item) userPrompts().openUrl(QUrl::fromLocalFile(logFolder + QLatin1Char('/') + item->text()));
}
