#pragma once

#include "VLImageQt.h" // pages travel in signals as VLImage handles

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QWidget>

#include <memory>

namespace Ui {
class Widget_Imgproc_SideBar;
}

// Side panel for quick changes of the shown page: brightness, contrast, gamma and text enhancement.
// It computes nothing: on every change it hands its copy of the page (as last given) and the four
// settings to the owner, which shows the result. "Ok" keeps the result, "Cancel" returns to the page.
class Widget_Imgproc_SideBar : public QWidget {
    Q_OBJECT

public:
    explicit Widget_Imgproc_SideBar(QWidget* parent = nullptr);
    ~Widget_Imgproc_SideBar() override;

    // Keeps a copy of the page (the caller keeps its own) and resets the controls to their defaults.
    void setSourceImage(VLImage image);
    void setOkEnabled(bool enable);
    // The kept copy, or null before the first page; it stays the panel's.
    VLImage sourceImage() const { return source_.get(); }

signals:
    // img is the kept copy, owned by the panel; null before the first page.
    void applyToImage(VLImage img, int brightness, int contrast, double gamma, bool enhanceText);
    void finish(bool ok);

private slots:
    void on_spin_brightness_valueChanged(int value);
    void on_spin_contrast_valueChanged(int value);
    void on_slider_gamma_valueChanged(int value);
    void on_dspin_gamma_valueChanged(double value);
    void on_checkBox_enhanceText_toggled(bool checked);
    void on_pbtn_restoreDefault_clicked();
    void on_pbtn_ok_clicked();
    void on_pbtn_cancel_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void emitApply();
    void restoreDefaults();

    std::unique_ptr<Ui::Widget_Imgproc_SideBar> ui;
    vl::ImagePtr source_;
};
