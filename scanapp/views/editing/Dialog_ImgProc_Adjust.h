// Brightness, contrast and gamma of the shown page with a before/after preview; settings kept in
// config.ini [adjust]. While "Apply to image" is ticked every new result is handed to the main window
// through applyToImage. The previews own the images; the getters lend them while the dialog lives.
#pragma once

#include "VLImageQt.h"

#include <VLBase.h>

#include <QDialog>

#include <memory>

class QAbstractButton;
class Widget_Imgproc_Base;
namespace Ui {
class Dialog_ImgProc_Adjust;
}

class Dialog_ImgProc_Adjust : public QDialog {
    Q_OBJECT
public:
    // The image is lent for the call; both previews take a copy.
    Dialog_ImgProc_Adjust(VLImage image, QWidget* parent = nullptr);
    ~Dialog_ImgProc_Adjust() override;

    VLImage getAdjustedImage();
    VLImage getOriginalImage();

    int brightness() const { return brightnessValue; }
    int contrast() const { return contrastValue; }
    double gamma() const { return gammaValue; }
    Widget_Imgproc_Base* controls() const { return base; }

signals:
    // An image for the main window to show now; valid only during the emission.
    void applyToImage(VLImage image);

private:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_brightness_change(int value);
    void on_contrast_change(int value);
    void on_gamma_change(double value);

private slots:
    void on_cbtn_preview_toggled(bool checked);
    void on_cbtn_applyImg_toggled(bool checked);
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_buttonBox_accepted();

private:
    void recomputePreview();

    std::unique_ptr<Ui::Dialog_ImgProc_Adjust> ui;
    Widget_Imgproc_Base* base = nullptr;
    int brightnessValue = 0;
    int contrastValue = 0;
    double gammaValue = 1.0;
};
