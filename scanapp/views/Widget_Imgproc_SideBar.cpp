/*
 * Keeps sliders and spin boxes in step and reports the settings together with the kept page copy
 * through applyToImage. Each control's slot updates its partner and then calls emitApply, which
 * reads all controls afresh. The mutual updates end because a Qt control set to the value it
 * already has emits nothing.
 */
#include "Widget_Imgproc_SideBar.h"

#include "ui_Widget_Imgproc_SideBar.h"

#include <QPainter>

#include <cmath>

Widget_Imgproc_SideBar::Widget_Imgproc_SideBar(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Widget_Imgproc_SideBar>()) {
    qRegisterMetaType<VLImage>("VLImage");
    // Creates the controls, so it must precede any use of them. It also connects the on_..._...
    // slots by name; renaming a control or slot breaks that link without a compile error.
    ui->setupUi(this);
    ui->pbtn_ok->setEnabled(false);
    // A slider reaches the owner through its spin box, so one change emits once.
    connect(ui->slider_brightness, &QSlider::valueChanged, ui->spin_brightness, &QSpinBox::setValue);
    // Gamma is not linked this way because its slider counts hundredths and needs converting.
    connect(ui->slider_contrast, &QSlider::valueChanged, ui->spin_contrast, &QSpinBox::setValue);
}

Widget_Imgproc_SideBar::~Widget_Imgproc_SideBar() = default;

// A null image or failed copy leaves no source. The source changes before the reset, so signals
// from the reset already carry the new one; controls already at their defaults send none.
void Widget_Imgproc_SideBar::setSourceImage(VLImage image) {
    source_.reset();
    VLImage copy = nullptr;
    if (image && VLBase_CloneImage(image, 0, 0, &copy) == 0) source_.reset(copy);
    restoreDefaults();
}

void Widget_Imgproc_SideBar::setOkEnabled(bool enable) {
    ui->pbtn_ok->setEnabled(enable);
}

void Widget_Imgproc_SideBar::emitApply() {
    emit applyToImage(source_.get(), ui->spin_brightness->value(), ui->spin_contrast->value(),
                      ui->dspin_gamma->value(), ui->checkBox_enhanceText->isChecked());
}

// Controls change one after another, so the owner may receive mixed settings on the way, such as
// brightness 0 with the old contrast.
void Widget_Imgproc_SideBar::restoreDefaults() {
    ui->spin_brightness->setValue(0);
    ui->spin_contrast->setValue(0);
    ui->dspin_gamma->setValue(1.0);
    ui->checkBox_enhanceText->setChecked(false);
}

void Widget_Imgproc_SideBar::on_spin_brightness_valueChanged(int value) {
    ui->slider_brightness->setValue(value);
    emitApply();
}

void Widget_Imgproc_SideBar::on_spin_contrast_valueChanged(int value) {
    ui->slider_contrast->setValue(value);
    emitApply();
}

void Widget_Imgproc_SideBar::on_slider_gamma_valueChanged(int value) {
    // A slider that only follows the spin box leaves its text alone: rewriting "0.2" as "0.20" while
    // the user types would turn the next digit into a third decimal.
    if (std::lround(ui->dspin_gamma->value() * 100) != value) ui->dspin_gamma->setValue(value / 100.0);
    emitApply();
}

void Widget_Imgproc_SideBar::on_dspin_gamma_valueChanged(double value) {
    // Rounding matters: 1.15 * 100 falls just below 115 in double, and plain truncation would give
    // 114.
    ui->slider_gamma->setValue(int(std::lround(value * 100)));
    emitApply();
}

void Widget_Imgproc_SideBar::on_checkBox_enhanceText_toggled(bool) {
    emitApply();
}

void Widget_Imgproc_SideBar::on_pbtn_restoreDefault_clicked() {
    restoreDefaults();
}

void Widget_Imgproc_SideBar::on_pbtn_ok_clicked() {
    emit finish(true);
}

void Widget_Imgproc_SideBar::on_pbtn_cancel_clicked() {
    // Resetting first lets the owner see the default settings before finish(false) arrives.
    restoreDefaults();
    emit finish(false);
}

void Widget_Imgproc_SideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFFF0F0F0));
    painter.setPen(QColor("gray"));
    // A one-pixel outline covers one pixel more than the given size, so the subtraction keeps the
    // right and bottom lines visible.
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}
