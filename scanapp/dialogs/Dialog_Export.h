// Collects what an export needs: target folder and base name through an embedded file dialog (with
// a file-name edit of our own), the format, the pages (selected, all, or typed as a range text),
// one multi-page file or one file per page, and the save parameters. Remembers the format, the
// range kind and the multi-page option in config.ini [export].
#pragma once

#include "ExportWorker.h"
#include "custom_file_dlg.h"

#include <QDialog>

#include <memory>
#include <vector>

class QButtonGroup;

namespace Ui {
class Dialog_Export;
}

class Dialog_Export : public QDialog, public custom_file_dlg<Dialog_Export> {
    Q_OBJECT
public:
    Dialog_Export(int itemCount, const std::vector<int>& selectedItems, QWidget* parent = nullptr);
    ~Dialog_Export() override;

    // Valid after Accepted.
    QString getSavePath() const;   // folder with its trailing separator
    QString getSaveName() const;   // base name without the suffix
    QString getSaveSuffix() const; // with the dot
    bool isSaveAsMulti() const;
    bool isOcr() const;
    std::vector<int> getPageList() const;
    // [saveParam] as stored at the call.
    int getJpegQuality() const;
    int getTiffCompBW() const;
    int getTiffCompClr() const;
    int getTiffQuality() const;
    // The export the dialog describes, of these files (those of getPageList()); valid after Accepted.
    ExportJob exportJob(const QStringList& files) const;

    QFileDialog* embeddedFileDialog() const;
    QLineEdit* fileNameEdit() const { return nameEdit; }

public:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_dialog_accepted();
    void on_file_dialog_textChanged(const QString& text) override;
    void on_file_dialog_returnPressed() override;

public slots:
    void on_filterSelected(const QString& filter);
    void on_btn_option_clicked();
    void on_radio_nominatedPages_toggled(bool checked);
    void on_lineEdit_nominatePages_textChanged(const QString& text);

private:
    void showRangeWarning();

    std::unique_ptr<Ui::Dialog_Export> ui;
    std::unique_ptr<QButtonGroup> rangeGroup;
    int itemCount;
    std::vector<int> selectedItems;
    int filterIndex = 0;
    QString savePath;
    QString saveName;
    QString saveSuffix;
    std::vector<int> pageList;
    bool done = false;
};
