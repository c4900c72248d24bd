/*
 * Shows the cache folder with its size and file count, empties it on request and stores another
 * folder as the cache path. Two paths are in play: cachePath, read once at construction, is what
 * the figures and the clearing work on, while the path field may hold a newly chosen folder, which
 * reaches the settings only through the ok button. The form is built in code, and the slots are
 * connected by object name at the end of buildForm.
 */
#include "Dialog_ClrCache.h"

#include "NamedChild.h"
#include "ServiceFiles.h"

#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "core/SaveRules.h"
#include <UserPrompts.h>
#include <VLBase.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The path field's frame and text margins around the path.
constexpr int kPathFieldPadding = 16;
// The widest the path field grows: with its label and button the dialog still fits a 1280 px screen.
constexpr int kWidestPathField = 900;

} // namespace

Dialog_ClrCache::Dialog_ClrCache(QWidget* parent) : QDialog(parent) {
    buildForm();
    // A long path shows whole: the field widens as far as the screen leaves room for, and holds the
    // path in its tool tip; the start of the path stays in view.
    connect(lineEdit, &QLineEdit::textChanged, this, [this](const QString& path) {
        lineEdit->setToolTip(path);
        const int textWidth = lineEdit->fontMetrics().horizontalAdvance(path) + kPathFieldPadding;
        // A path 300 px wide gives a minimum width of 316; one of 1200 px is held at 900.
        lineEdit->setMinimumWidth(std::min(textWidth, kWidestPathField));
        lineEdit->setCursorPosition(0);
    });
    cachePath = getCachePath();
    // Set after the connection above, so the first path gets its tool tip and width as well.
    lineEdit->setText(cachePath);
    // The path can't be typed; it changes only through the browse button.
    lineEdit->setEnabled(false);
    showFigures();
}

void Dialog_ClrCache::buildForm() {
    setObjectName(QStringLiteral("Dialog_ClrCache"));
    resize(490, 159);
    // Only the height is fixed, so the dialog can widen with the path field.
    setFixedHeight(159);
    auto* grid = new QGridLayout(this);
    label = namedChild<QLabel>(this, "label");
    lineEdit = namedChild<QLineEdit>(this, "lineEdit");
    btn_directory = namedChild<QPushButton>(this, "btn_directory");
    label_2 = namedChild<QLabel>(this, "label_2");
    lab_size = namedChild<QLabel>(this, "lab_size");
    lab_unit = namedChild<QLabel>(this, "lab_unit");
    lab_sizeByB = namedChild<QLabel>(this, "lab_sizeByB");
    label_3 = namedChild<QLabel>(this, "label_3");
    lab_num = namedChild<QLabel>(this, "lab_num");
    btn_clr = namedChild<QPushButton>(this, "btn_clr");
    pbtn_ok = namedChild<QPushButton>(this, "pbtn_ok");
    pbtn_cancel = namedChild<QPushButton>(this, "pbtn_cancel");

    grid->addWidget(label, 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(lineEdit, 1);
    pathRow->addWidget(btn_directory);
    grid->addLayout(pathRow, 0, 1);
    grid->addWidget(label_2, 1, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(lab_size);
    sizeRow->addWidget(lab_unit);
    sizeRow->addWidget(lab_sizeByB);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, 1, 1);
    grid->addWidget(label_3, 2, 0);
    grid->addWidget(lab_num, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_clr);
    buttons->addStretch(1);
    buttons->addWidget(pbtn_ok);
    buttons->addWidget(pbtn_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    retranslate();
    lab_size->setText(QStringLiteral("0"));
    lab_unit->setText(QStringLiteral("B"));
    lab_sizeByB->setText(QStringLiteral("(0 Byte)"));
    lab_num->setText(QStringLiteral("0"));
    // Links each slot to the child whose object name is part of the slot's name, so it has to come
    // after the children exist and are named. A renamed widget or slot loses its connection
    // without a build error.
    QMetaObject::connectSlotsByName(this);
}

// Leaves the figure labels alone, so setting the texts again does not wipe the numbers from
// showFigures.
void Dialog_ClrCache::retranslate() {
    setWindowTitle(tr("Dialog"));
    label->setText(tr("Cache path:"));
    btn_directory->setText(QStringLiteral("..."));
    label_2->setText(tr("Cache occupied space:"));
    label_3->setText(tr("Number of files:"));
    btn_clr->setText(tr("Clear Cache"));
    pbtn_ok->setText(tr("ok"));
    pbtn_cancel->setText(tr("cancel"));
}

void Dialog_ClrCache::showFigures() {
    const CacheFigures figures = cacheFigures(folderByteSize(cachePath));
    lab_size->setText(figures.size);
    lab_unit->setText(figures.unit);
    lab_sizeByB->setText(figures.bytes);
    lab_num->setText(QString::number(folderFileCount(cachePath)));
}

void Dialog_ClrCache::on_btn_clr_clicked() {
    // Clearing a link would empty whatever folder of the user's it points to.
    if (isFolderLink(cachePath)) {
        //: %1 is the cache folder's path
        userPrompts().inform(
            this, QMessageBox::Warning, tr("Warning"),
            tr("The cache folder %1 is a symbolic link to another folder. It is not cleared, "
               "so that nothing behind the link is deleted.")
                .arg(QDir::toNativeSeparators(cachePath)));
        return;
    }
    if (!QFileInfo::exists(cachePath)) {
        userPrompts().inform(this, QMessageBox::Information, tr("Information"),
                             tr("No cached file is available"));
        return;
    }
    if (!userPrompts().askYesNo(this, QMessageBox::Question, tr("Question"),
                                tr("Main window contains temporary files, clear cache would remove all of "
                                   "them.\n Continue to clear?"),
                                YesEffect::Destroys))
        return;
    // The path test comes first, so removeFolderTree does not run on a folder that
    // isClearableCachePath refuses. A refusal and a partial removal end in the same warning, and
    // clearCache is not emitted for either.
    if (isClearableCachePath(cachePath) && removeFolderTree(cachePath)) {
        emit clearCache();
        userPrompts().inform(this, QMessageBox::Information, tr("Information"),
                             tr("Cache clear successfully."));
    } else {
        userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                             tr("Cache clear failed or incompletely clear."));
    }
    // Counted again after a failure too, since part of the files may be gone.
    showFigures();
}

void Dialog_ClrCache::on_btn_directory_clicked() {
    const QString chosen = userPrompts().existingFolder(this, tr("Browse directory"), QString());
    if (chosen.isEmpty()) return;
    // Only the field changes: the figures stay those of the old folder and nothing is stored yet.
    lineEdit->setText(cachePathForChosenFolder(chosen));
}

void Dialog_ClrCache::on_pbtn_ok_clicked() {
    const QString text = lineEdit->text();
    if (text.isEmpty()) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("directory can not be empty"));
        return;
    }
    // The folder is created before the path is stored, so a path that could not be created does
    // not reach the settings. On a nonzero result the dialog stays open for another choice.
    const int result = VLBase_CreateDir(toLocal8BitString(text).c_str());
    if (result != 0) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("create cachePath failed: ") + errorText(result));
        return;
    }
    setCfgString("save", "cachePath", standardiseFileName(text));
    accept();
}

// Drops a newly chosen folder; a clearing already done is not undone.
void Dialog_ClrCache::on_pbtn_cancel_clicked() {
    close();
}
