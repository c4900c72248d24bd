/*
 * Loads the stored save parameters into the form, shows the controls that matter for the given
 * format and writes the values back when the button box is accepted. Hidden controls are filled
 * and read like the visible ones, so confirming the dialog for one format carries the settings of
 * the others along. For formats other than JPG, TIF, PDF and OFD both groups stay hidden.
 */
#include "Dialog_WriteSettings.h"

#include "shared/SaveParams.h"
#include "ui_Dialog_WriteSettings.h"

namespace {

constexpr int kFormatJpg = 0;
constexpr int kFormatTif = 6;
constexpr int kFormatPdf = 7;
constexpr int kFormatOfd = 8;
constexpr int kTiffJpegItem = 2;

// A stored choice outside the box's items leaves it without selection.
void selectItem(QComboBox* box, int stored) {
    // With three items, a stored 2 selects the last one, while 3 or -1 gives no selection.
    box->setCurrentIndex(stored >= 0 && stored < box->count() ? stored : -1);
}

} // namespace

Dialog_WriteSettings::Dialog_WriteSettings(int formatIndex, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_WriteSettings>()) {
    ui->setupUi(this);
    // setupUi has already connected on_buttonBox_accepted by name, and Qt calls slots in the order
    // they were connected, so the parameters are written before the dialog closes.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const bool tiff = formatIndex == kFormatTif;
    for (QWidget* w :
         {static_cast<QWidget*>(ui->lab_tif_bw), static_cast<QWidget*>(ui->cbox_tif_bw),
          static_cast<QWidget*>(ui->lab_tif_color), static_cast<QWidget*>(ui->cbox_tif_color),
          static_cast<QWidget*>(ui->lab_spin_tif_jpgQuality), static_cast<QWidget*>(ui->spin_tif_quality)})
        w->setVisible(tiff);
    const bool jpeg = formatIndex == kFormatJpg || formatIndex == kFormatPdf || formatIndex == kFormatOfd;
    for (QWidget* w :
         {static_cast<QWidget*>(ui->lab_slider_jpg_low), static_cast<QWidget*>(ui->lab_slider_jpg_high),
          static_cast<QWidget*>(ui->slider_jpg_quality), static_cast<QWidget*>(ui->lab_spin_jpgQuality),
          static_cast<QWidget*>(ui->spin_jpg_quality)})
        w->setVisible(jpeg);

    const SaveParams params = readSaveParams();
    ui->slider_jpg_quality->setValue(params.jpegQuality);
    ui->spin_jpg_quality->setValue(params.jpegQuality);
    selectItem(ui->cbox_tif_bw, params.tiffCompBW);
    selectItem(ui->cbox_tif_color, params.tiffCompClr);
    ui->spin_tif_quality->setValue(params.tiffQuality);
    // Set here as well, because currentIndexChanged is not emitted when the stored choice equals
    // the index the box already had.
    ui->spin_tif_quality->setEnabled(ui->cbox_tif_color->currentIndex() == kTiffJpegItem);
}

Dialog_WriteSettings::~Dialog_WriteSettings() = default;

void Dialog_WriteSettings::on_buttonBox_accepted() {
    SaveParams params;
    params.jpegQuality = ui->spin_jpg_quality->value();
    params.tiffCompBW = ui->cbox_tif_bw->currentIndex();
    params.tiffCompClr = ui->cbox_tif_color->currentIndex();
    params.tiffQuality = ui->spin_tif_quality->value();
    writeSaveParams(params);
}

void Dialog_WriteSettings::on_cbox_tif_color_currentIndexChanged(int index) {
    ui->spin_tif_quality->setEnabled(index == kTiffJpegItem);
}

void Dialog_WriteSettings::on_slider_jpg_quality_valueChanged(int value) {
    // Slider and spin box set each other. The echo ends there, since setValue emits valueChanged
    // only when the value really changes.
    ui->spin_jpg_quality->setValue(value);
}

void Dialog_WriteSettings::on_spin_jpg_quality_valueChanged(int value) {
    ui->slider_jpg_quality->setValue(value);
}
