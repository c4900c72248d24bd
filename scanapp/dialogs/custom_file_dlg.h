// Gives an embedded file dialog a file-name edit of our own: the user types a base name and the
// file dialog underneath always sees it with the suffix of the chosen format. T is the dialog that
// embeds the file dialog; it implements the two operations as slots that call the handlers here.
#pragma once

#include "EmbeddedFileDialog.h"

#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <memory>

template <class T>
class custom_file_dlg {
public:
    virtual ~custom_file_dlg() = default;

    virtual void on_file_dialog_textChanged(const QString& text) = 0;
    virtual void on_file_dialog_returnPressed() = 0;

protected:
    // Creates the replacement edit and puts it where the file dialog's own edit was. Without the
    // dialog's edit, save button or list view nothing is replaced and the dialog keeps its own edit.
    // Answers whether the edit and the save button were found.
    bool attachFileDialog(T* owner, QFileDialog* dialog) {
        fileDialog = dialog;
        nameEdit = new QLineEdit(owner);
        nameEdit->setObjectName(QStringLiteral("exportNameEdit"));
        limitToFileNameCharacters(nameEdit);
        nameEdit->hide();
        dialogEdit = fileDialogNameEdit(dialog);
        saveButton = fileDialogAcceptButton(dialog);
        listView = fileDialogListView(dialog);
        // The layout hands back the item that held the dialog's edit; it is ours to delete.
        std::unique_ptr<QLayoutItem> replacedItem;
        if (dialogEdit && saveButton && listView && dialog->layout())
            replacedItem.reset(
                dialog->layout()->replaceWidget(dialogEdit, nameEdit, Qt::FindChildrenRecursively));
        if (replacedItem) {
            dialogEdit->hide();
            nameEdit->show();
            QObject::connect(nameEdit, &QLineEdit::textChanged, owner, &T::on_file_dialog_textChanged);
            QObject::connect(dialog, &QFileDialog::currentChanged, owner, &T::on_file_dialog_textChanged);
            QObject::connect(nameEdit, &QLineEdit::returnPressed, owner, &T::on_file_dialog_returnPressed);
            dialog->setFocus();
            nameEdit->setFocus();
            replaced = true;
        }
        return dialogEdit && saveButton;
    }

    // The replacement edit changed (fromNameEdit) or the file dialog's current file did.
    void handleTextChanged(const QString& text, bool fromNameEdit, const QString& saveSuffix) {
        if (!replaced) return;
        if (fromNameEdit) {
            listView->clearSelection();
            const int dot = text.lastIndexOf(QLatin1Char('.'));
            const bool hasSuffix = dot >= 0 && text.mid(dot).compare(saveSuffix, Qt::CaseInsensitive) == 0;
            dialogEdit->setText(hasSuffix ? text : text + saveSuffix);
        } else {
            nameEdit->setText(text.mid(text.lastIndexOf(QLatin1Char('/')) + 1));
        }
        saveButton->setEnabled(!text.isEmpty());
    }

    void handleReturnPressed() {
        if (saveButton) emit saveButton->clicked();
    }

    QFileDialog* fileDialog = nullptr;
    QLineEdit* dialogEdit = nullptr; // the file dialog's own file-name edit
    QLineEdit* nameEdit = nullptr;   // ours, in its place
    QPushButton* saveButton = nullptr;
    QListView* listView = nullptr;
    bool replaced = false;
};
