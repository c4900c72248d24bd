/*
 * Turns edits of sliders and spin boxes into one signal per value. The brightness and contrast
 * sliders push into their spin boxes, whose slots, bound by name in setupUi, set the slider back
 * and emit; gamma does the same in hundredths. The echo ends because Qt's setValue emits nothing
 * for an unchanged value.
 */
#include "Widget_Imgproc_Base.h"

#include "ui_Widget_Imgproc_Base.h"

#include <VLBase.h>

#include <cmath>

Widget_Imgproc_Base::Widget_Imgproc_Base(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Widget_Imgproc_Base>()) {
    ui->setupUi(this);
    connect(ui->slider_brightness, &QSlider::valueChanged, ui->spin_brightness, &QSpinBox::setValue);
    connect(ui->slider_contrast, &QSlider::valueChanged, ui->spin_contrast, &QSpinBox::setValue);
}

Widget_Imgproc_Base::~Widget_Imgproc_Base() {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "~Widget_Imgproc_Base");
}

void Widget_Imgproc_Base::setBrightness(int value) {
    ui->spin_brightness->setValue(value);
}

void Widget_Imgproc_Base::setContrast(int value) {
    ui->spin_contrast->setValue(value);
}

void Widget_Imgproc_Base::setGamma(double value) {
    ui->dspin_gamma->setValue(value);
}

void Widget_Imgproc_Base::restoreDefaults() {
    setBrightness(0);
    setContrast(0);
    setGamma(1.00);
}

void Widget_Imgproc_Base::on_spin_brightness_valueChanged(int value) {
    ui->slider_brightness->setValue(value);
    emit brightness_change(value);
}

void Widget_Imgproc_Base::on_spin_contrast_valueChanged(int value) {
    ui->slider_contrast->setValue(value);
    emit contrast_change(value);
}

void Widget_Imgproc_Base::on_slider_gamma_valueChanged(int position) {
    // A slider that only follows the spin box leaves its text alone: rewriting "0.2" as "0.20" while
    // the user types would turn the next digit into a third decimal.
    if (std::lround(ui->dspin_gamma->value() * 100) == position) return;
    ui->dspin_gamma->setValue(position / 100.0);
}

void Widget_Imgproc_Base::on_dspin_gamma_valueChanged(double value) {
    // Rounding matters: 0.29 * 100 is just below 29 in a double, and truncation would put the
    // slider at 28, whose slot would then pull the spin box down to 0.28.
    ui->slider_gamma->setValue(int(std::lround(value * 100)));
    emit gamma_change(value);
}
