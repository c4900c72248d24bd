// The batch-scan dialog: picks or manages a named configuration scheme (config.ini), edits the
// target folder, naming, parity, format and multi-page options, and hands the settings of a batch
// scan to the main window as an AquireIntoParam.
#pragma once

#include "shared/AquireIntoParam.h"
#include "shared/AquireIntoScheme.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_AquireInto;
}

class Dialog_AquireInto : public QDialog {
    Q_OBJECT
public:
    // Builds the form and loads the current scheme ([aquire] currentKeyName).
    explicit Dialog_AquireInto(QWidget* parent = nullptr);
    ~Dialog_AquireInto() override;

    // The controls as they stand (saved or not) and the save parameters read now.
    AquireIntoParam getParam() const;
    // When the scheme box holds the name: loads that scheme, makes it the current one and writes its
    // section back in full. Otherwise nothing happens.
    void setCurrentScheme(const QString& name);

signals:
    // The list of schemes or the current scheme may have changed.
    void reloadAcquireIntoCfg();

private slots:
    void on_comboBox_cfgScheme_currentTextChanged(const QString& text);
    void on_cbox_format_currentIndexChanged(int index);
    void on_cbtn_multiFile_toggled(bool checked);
    void on_radio_multiCustom_toggled(bool checked);
    void on_lineEdit_directory_textChanged(const QString& text);
    void on_lineEdit_fileName_textChanged(const QString& text);
    void on_spin_index_valueChanged(int value);
    void on_cbox_digit_currentIndexChanged(int index);
    void on_btn_directory_clicked();
    void on_btn_option_clicked();
    void on_pbtn_foundScheme_clicked();
    void on_pbtn_changeName_clicked();
    void on_pbtn_delete_clicked();
    void on_pbtn_deleteAll_clicked();
    void on_pbtn_restore_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_okAndScan_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void loadScheme(const QString& name);
    void saveScheme(const QString& name) const;
    void showScheme(const AquireIntoScheme& scheme);
    AquireIntoScheme schemeFromForm() const;
    void updateExample();
    // The name "New" offers: one the dialog accepts and no scheme has.
    QString freeSchemeName() const;
    // Asks for a scheme name starting from `proposed`, in a box titled for a new scheme or for
    // renaming one; false when cancelled or refused (with a box).
    bool askNewSchemeName(const QString& proposed, bool newScheme, QString* name);

    std::unique_ptr<Ui::Dialog_AquireInto> ui;
};
