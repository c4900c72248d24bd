// The dialog of show_twain_srclist_ui: the source names in a list, one preselected, OK and Cancel.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QDialogButtonBox;
class QTranslator;

// The embedded catalogue of the program's language, from the code page the program gave the
// language library (936 Chinese, 20127 English); empty for any other, so the texts stay as written.
QString catalogueForCodePage(int codePage);

// Row of `selected` among `names` (whole names compared byte for byte), else 0.
int preselectedRow(const QStringList& names, const QString& selected);

class SourceListDialog : public QDialog {
public:
    // Texts come from `catalogue` when given (it must outlive the constructor only).
    SourceListDialog(const QStringList& names, const QString& selected, QWidget* parent = nullptr,
                     const QTranslator* catalogue = nullptr);

    // The row chosen, -1 for none.
    int chosenRow() const;
    // Marks a row as the current one (what a click does).
    void setCurrentRow(int row);
    QStringList shownNames() const;

private:
    void updateButtons();

    QListWidget* list_;
    QDialogButtonBox* buttons_;
};
