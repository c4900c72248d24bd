/*
 * Recomputes the adjusted page whenever brightness, contrast or gamma changes. Each change goes
 * from the control through its signal into a value field, then recomputePreview builds a new image
 * from the before view and puts it into the after view. As the before view is never written after
 * construction, adjustments replace each other and do not add up. The values come from the
 * configuration when the dialog opens and go back there only on OK.
 */
#include "Dialog_ImgProc_Adjust.h"

#include "ui_Dialog_ImgProc_Adjust.h"

#include "AdjustSettings.h"
#include "shared/ConfigAccess.h"
#include "DialogFlags.h"
#include "Widget_Imgproc_Base.h"

#include <VLImgProc.h>
#include <vl_image_ptr.h>

#include <QPushButton>

namespace {

const char* const kSection = "adjust";

} // namespace

Dialog_ImgProc_Adjust::Dialog_ImgProc_Adjust(VLImage image, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ImgProc_Adjust>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    base = new Widget_Imgproc_Base(this);
    // Position 2 leaves item 1 of the layout where it is; on_cbtn_preview_toggled sets the stretch
    // of that item by its number.
    ui->verticalLayout->insertWidget(2, base);
    connect(base, &Widget_Imgproc_Base::brightness_change, this,
            &Dialog_ImgProc_Adjust::on_brightness_change);
    connect(base, &Widget_Imgproc_Base::contrast_change, this, &Dialog_ImgProc_Adjust::on_contrast_change);
    connect(base, &Widget_Imgproc_Base::gamma_change, this, &Dialog_ImgProc_Adjust::on_gamma_change);

    ui->view_before->setImage(image);
    // The after view starts with the unadjusted image, so it has one to lend even if no
    // recomputation has run.
    ui->view_after->setImage(image);

    // All three values are read before any control changes, so the first recomputation uses them all.
    brightnessValue = getCfgInt(kSection, "brightness", 0);
    contrastValue = getCfgInt(kSection, "contrast", 0);
    gammaValue = gammaFromText(getCfgString(kSection, "gamma", QStringLiteral("1.0")));
    base->setBrightness(brightnessValue);
    base->setContrast(contrastValue);
    base->setGamma(gammaValue);

    ui->cbtn_preview->setChecked(getCfgBool(kSection, "preview", false));
    // Called by hand because setChecked emits toggled only on a change: a stored false on an
    // unticked box would leave the previews as the form shows them.
    on_cbtn_preview_toggled(ui->cbtn_preview->isChecked());
    ui->cbtn_applyImg->setChecked(getCfgBool(kSection, "applyImg", false));

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    ui->buttonBox->button(QDialogButtonBox::RestoreDefaults)->setText(tr("restore default"));
}

Dialog_ImgProc_Adjust::~Dialog_ImgProc_Adjust() = default;

VLImage Dialog_ImgProc_Adjust::getAdjustedImage() {
    VLImage image = nullptr;
    ui->view_after->getImage(&image);
    return image;
}

VLImage Dialog_ImgProc_Adjust::getOriginalImage() {
    VLImage image = nullptr;
    ui->view_before->getImage(&image);
    return image;
}

// When the before image is missing or no new image can be made, it returns early and the after
// view keeps its last result.
void Dialog_ImgProc_Adjust::recomputePreview() {
    VLImage before = getOriginalImage();
    VLImageInfo info{};
    if (!before || VLBase_GetImageInfo(before, &info) != 0) return;
    VLImage created = nullptr;
    // The target takes size, type and origin from the source, so both images have the same layout
    // for the adjustment.
    if (VLBase_CreateImage(info.width, info.height, info.type, info.origin, &created) != 0 || !created)
        return;
    vl::ImagePtr adjusted(created);
    VLImgProc_ImageAdjustColors(before, adjusted.get(), brightnessValue, contrastValue, float(gammaValue));
    ui->view_after->setImage(adjusted.get());
    // The working image is freed once the view has its copy; what applyToImage then lends is the
    // after view's own image.
    adjusted.reset();
    if (ui->cbtn_applyImg->isChecked()) emit applyToImage(getAdjustedImage());
}

void Dialog_ImgProc_Adjust::on_brightness_change(int value) {
    brightnessValue = value;
    recomputePreview();
}

void Dialog_ImgProc_Adjust::on_contrast_change(int value) {
    contrastValue = value;
    recomputePreview();
}

void Dialog_ImgProc_Adjust::on_gamma_change(double value) {
    gammaValue = value;
    recomputePreview();
}

void Dialog_ImgProc_Adjust::on_cbtn_preview_toggled(bool checked) {
    // The stretch follows the visibility: at 0 the row of hidden previews claims no spare height.
    ui->verticalLayout->setStretch(1, checked ? 1 : 0);
    ui->gbox_before->setVisible(checked);
    ui->gbox_after->setVisible(checked);
}

// Unticking hands the unadjusted image back, so the main window shows the page as it was.
void Dialog_ImgProc_Adjust::on_cbtn_applyImg_toggled(bool checked) {
    // Nothing is computed here, since the after view already holds the result for the current
    // values.
    emit applyToImage(checked ? getAdjustedImage() : getOriginalImage());
}

void Dialog_ImgProc_Adjust::on_buttonBox_clicked(QAbstractButton* button) {
    // The signal comes for OK and Cancel too; only the restore button goes on.
    if (ui->buttonBox->standardButton(button) != QDialogButtonBox::RestoreDefaults) return;
    base->restoreDefaults();
    // The fields are set here as well, so the result does not depend on the controls reporting
    // their reset.
    brightnessValue = 0;
    contrastValue = 0;
    gammaValue = 1.0;
    recomputePreview();
}

// Cancel does not come here and leaves the stored settings as they were.
void Dialog_ImgProc_Adjust::on_buttonBox_accepted() {
    setCfgBool(kSection, "preview", ui->cbtn_preview->isChecked());
    setCfgBool(kSection, "applyImg", ui->cbtn_applyImg->isChecked());
    setCfgInt(kSection, "brightness", brightnessValue);
    setCfgInt(kSection, "contrast", contrastValue);
    setCfgString(kSection, "gamma", gammaText(gammaValue));
}
