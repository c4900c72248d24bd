// Chooses the file a page is saved under: Qt's file dialog embedded in a dialog of ours, with the
// program's format filters, the save-parameter button and an optional sub-folder named after the
// current date and time. Remembers the filter and the sub-folder option in config.ini [saveAs].
#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QFileDialog;

namespace Ui {
class Dialog_SaveAs;
}

class Dialog_SaveAs : public QDialog {
    Q_OBJECT
public:
    // mode false: title "Save", twelve filters; true: "Save As" and the RTF recognition filter too.
    Dialog_SaveAs(bool mode, QWidget* parent = nullptr);
    ~Dialog_SaveAs() override;

    void setDirectory(const QString& folder);
    // The path accepted last (standardised); empty until then.
    QString getSavePath() const;
    // A text-recognition filter is chosen.
    bool isOcr() const;
    // The accepted path names an existing file and the user agreed to replace it.
    bool replacesExisting() const;
    // [saveParam] as stored at the call.
    int getJpegQuality() const;
    int getTiffCompBW() const;
    int getTiffCompClr() const;
    int getTiffQuality() const;

    // The clock of the dated sub-folder (tests fix it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QFileDialog* fileDialog() const;

public:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_dialog_accepted();

public slots:
    void on_filterSelected(const QString& filter);
    void on_btn_option_clicked();

private:
    std::unique_ptr<Ui::Dialog_SaveAs> ui;
    int filterCount;
    int filterIndex = 0;
    QString savePath;
    bool replaceAgreed = false;
    bool done = false;
};
