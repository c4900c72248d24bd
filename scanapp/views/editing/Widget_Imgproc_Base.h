// Brightness, contrast and gamma controls: a slider and a spin box for each, kept in step. Each change
// of a value, by the user or a setter, emits that value's signal once.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Widget_Imgproc_Base;
}

class Widget_Imgproc_Base : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Imgproc_Base(QWidget* parent = nullptr);
    ~Widget_Imgproc_Base() override;

    void setBrightness(int value);
    void setContrast(int value);
    void setGamma(double value);
    // 0, 0 and 1.00.
    void restoreDefaults();

signals:
    void brightness_change(int value);
    void contrast_change(int value);
    void gamma_change(double value);

private slots:
    void on_spin_brightness_valueChanged(int value);
    void on_spin_contrast_valueChanged(int value);
    void on_slider_gamma_valueChanged(int position);
    void on_dspin_gamma_valueChanged(double value);

private:
    std::unique_ptr<Ui::Widget_Imgproc_Base> ui;
};
