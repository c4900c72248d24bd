// Embedding Qt's own file dialog (never the native one) inside a dialog of ours, and finding its
// parts by object name and role rather than by translated text.
#pragma once

#include <QFileDialog>

class QLineEdit;
class QListView;
class QPushButton;

// Turns the form's file dialog into a child widget: save mode, Qt's widgets, read-only, no size grip,
// the file-name edit limited to characters a file name may hold, the filters set.
void embedSaveFileDialog(QFileDialog* fileDialog, const QStringList& filters);

// Limits a file-name edit to the characters a file name may hold (shared/FileNameValidator.h). A
// refused character, typed or pasted, is explained in a message box (through the prompt seam) rather
// than vanishing without a word: "docs/page3" would otherwise become "docspage3" unnoticed.
void limitToFileNameCharacters(QLineEdit* edit);

// Parts of Qt's file dialog; null when absent.
QLineEdit* fileDialogNameEdit(QFileDialog* fileDialog);       // "fileNameEdit"
QPushButton* fileDialogAcceptButton(QFileDialog* fileDialog); // AcceptRole button of "buttonBox"
QListView* fileDialogListView(QFileDialog* fileDialog);       // "listView"
