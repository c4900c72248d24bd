// The save parameters (config.ini [saveParam]) for the format a dialog has chosen: JPEG quality for
// JPG, PDF and OFD; the TIFF compressions and the JPEG quality inside TIFF for TIF.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_WriteSettings;
}

class Dialog_WriteSettings : public QDialog {
    Q_OBJECT
public:
    // formatIndex in the numbering the batch, save-as and export formats share (0 JPG .. 12 RTF).
    explicit Dialog_WriteSettings(int formatIndex, QWidget* parent = nullptr);
    ~Dialog_WriteSettings() override;

private slots:
    void on_buttonBox_accepted();
    void on_cbox_tif_color_currentIndexChanged(int index);
    void on_slider_jpg_quality_valueChanged(int value);
    void on_spin_jpg_quality_valueChanged(int value);

private:
    std::unique_ptr<Ui::Dialog_WriteSettings> ui;
};
