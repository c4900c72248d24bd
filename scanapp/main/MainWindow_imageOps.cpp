// Image operations on the shown page: rotations, colour adjustment (dialog and side bar), automatic
// crop and deskew, the annotation editor, rotating whole files, and the image information report.
// The edited page lives in the viewer until it is saved.
#include "MainWindow.h"

#include "core/SaveRules.h"
#include "ui_MainWindow.h"

#include "views/editing/AutoCropOptions.h"
#include "views/editing/Dialog_ImageEditor.h"
#include "views/Dialog_ImageInfo.h"
#include "views/editing/Dialog_ImgProc_Adjust.h"
#include "views/editing/Dialog_ImgProc_AutoCrop.h"
#include "views/editing/Dialog_MultiRotate.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include "views/editing/ImageInfoReport.h"
#include "views/editing/MultiRotateFiles.h"
#include "views/VLImageQt.h"
#include <VLImgProc.h>
#include "pages/PageCommands.h"
#include "views/Widget_Imgproc_SideBar.h"

#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>

namespace {

struct Resolution {
    uint32_t x = 0;
    uint32_t y = 0;
};

Resolution resolutionOf(VLImage image) {
    Resolution dpi;
    VLBase_GetImageDpi(image, &dpi.x, &dpi.y);
    return dpi;
}

} // namespace

void MainWindow::connectImageOps() {
    connect(sideBar_, &Widget_Imgproc_SideBar::applyToImage, this,
            &MainWindow::on_dialog_sideBar_applyToImage);
    connect(sideBar_, &Widget_Imgproc_SideBar::finish, this, &MainWindow::on_dialog_sideBar_finish);
}

void MainWindow::applyNewImage(VLImage image) {
    viewer_->setImage(image);
    sideBarTakesSource(image);
    sideBarPreview_ = false;
}

void MainWindow::markModified() {
    cursor_.setModified(true);
    updateImageSizeStatus();
    updateUiState();
    if (autoSave_) saveShownPage(true);
}

// ---- rotations ----

void MainWindow::rotateShownPage(int (VLImgView::*turn)()) {
    if ((viewer_->*turn)() != 0) return;
    // The side bar turns with the page, so a later preview or Ok starts from the turned page.
    VLImage turned = nullptr;
    if (VLBase_CloneImage(shownImage(), 0, 0, &turned) == 0) {
        const vl::ImagePtr owned(turned);
        sideBarTakesSource(owned.get());
        sideBarPreview_ = false;
    }
    markModified();
}

void MainWindow::on_act_90Left_triggered() {
    rotateShownPage(&VLImgView::rotateLeft);
}

void MainWindow::on_act_90Right_triggered() {
    rotateShownPage(&VLImgView::rotateRight);
}

void MainWindow::on_act_180_triggered() {
    rotateShownPage(&VLImgView::rotate180);
}

// ---- colour adjustment ----

void MainWindow::on_act_adjust_triggered() {
    VLImage image = shownImage();
    if (!image) return;
    const Resolution dpi = resolutionOf(image);

    Dialog_ImgProc_Adjust dialog(image, this);
    connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, this, &MainWindow::on_dialog_adjust_applyToImage);
    const bool accepted = runDialog(&dialog) == QDialog::Accepted;
    // The previews own these images; the viewer and the side bar take copies.
    VLImage result = accepted ? dialog.getAdjustedImage() : dialog.getOriginalImage();
    if (result) {
        VLBase_SetImageDpi(result, dpi.x, dpi.y);
        applyNewImage(result);
    }
    if (accepted) cursor_.setModified(true);
    sideBarPreview_ = false;
    updateImageSizeStatus();
    updateUiState();
    if (autoSave_) saveShownPage(true);
    disconnect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, this,
               &MainWindow::on_dialog_adjust_applyToImage);
}

void MainWindow::on_dialog_adjust_applyToImage(VLImage image) {
    if (!image) return;
    viewer_->setImage(image);
    updateImageSizeStatus();
}

// ---- automatic crop and deskew ----

void MainWindow::on_act_autoCrop_triggered() {
    VLImage image = shownImage();
    if (!image) return;
    const Resolution dpi = resolutionOf(image);

    Dialog_ImgProc_AutoCrop dialog(this);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    const AutoCropOptions& options = dialog;
    if (!autoCropWanted(options)) return;
    const VLImgProcAutoCropParam param = autoCropParam(options);
    VLImageInfo info{};
    if (VLBase_GetImageInfo(image, &info) != 0) return;
    VLImage croppedOut = nullptr;
    VLImgProc_ImageAutoCrop(image, options.crop ? 1 : 0, options.deskew ? 1 : 0, options.fillBlank ? 1 : 0,
                            &param, info.width, info.height, info.type, 1, &croppedOut);
    const vl::ImagePtr cropped(croppedOut);
    if (!cropped) return;
    VLBase_SetImageDpi(cropped.get(), dpi.x, dpi.y);
    applyNewImage(cropped.get());
    markModified();
}

// ---- annotation editor ----

void MainWindow::on_act_imageEdit_triggered() {
    VLImage image = shownImage();
    if (!image) return;
    const Resolution dpi = resolutionOf(image);
    // Every page type the viewer shows, through the one wrapper; the editor copies the picture.
    const QImage picture = wrapVLImage(image);
    if (picture.isNull()) return;

    Dialog_ImageEditor dialog(this);
    dialog.setImage(picture);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    const vl::ImagePtr result = copyQImage(dialog.getImage());
    if (!result) return;
    VLBase_SetImageDpi(result.get(), dpi.x, dpi.y);
    applyNewImage(result.get());
    markModified();
}

// ---- side bar ----

void MainWindow::on_dialog_sideBar_applyToImage(VLImage source, int brightness, int contrast, double gamma,
                                                bool enhanceText) {
    if (!source) return;
    VLImage copyOut = nullptr;
    if (VLBase_CloneImage(source, 0, 0, &copyOut) != 0 || !copyOut) return;
    const vl::ImagePtr copy(copyOut);
    VLImgProc_ImageAdjustColors(copy.get(), copy.get(), brightness, contrast, static_cast<float>(gamma));
    if (enhanceText) VLImgProc_ImageBinarization(copy.get(), copy.get(), 4, 120, 51, 41);
    viewer_->setImage(copy.get());
    // Ok is offered only for single-page files, the only ones saved from the viewer.
    sideBar_->setOkEnabled(currentPageCount() == 1);
    sideBarPreview_ = true;
    updateUiState();
    updateImageSizeStatus();
}

void MainWindow::on_dialog_sideBar_finish(bool ok) {
    // Cancel has put the side bar's source back into the viewer; a mark from earlier edits stays.
    if (ok) cursor_.setModified(true);
    sideBarPreview_ = false;
    updateUiState();
    emit sideBarButton_->clicked();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!sideBar_ || !sideBarButton_) return;
    const int w = width();
    const int h = height();
    const int barX = sideBarShown_ ? w - sideBar_->width() : w;
    sideBar_->move(barX, h / 2 - sideBar_->height() / 2);
    sideBarButton_->move(barX - sideBarButton_->width(), h / 2 - sideBarButton_->height() / 2);
}

// ---- rotating files ----

void MainWindow::on_act_multiRotate_triggered() {
    const int count = itemCount();
    if (count == 0) return;
    Dialog_MultiRotate choice(this);
    if (runDialog(&choice) != QDialog::Accepted) return;

    auto filesToRotate = [&] {
        QStringList listed;
        for (int i = 0, n = itemCount(); i < n; ++i)
            listed << itemPath(i);
        QVector<int> selected;
        for (int index : selectedIndexes())
            selected << index;
        return multiRotateFiles(choice.pageType, listed, selected, currentIndex());
    };
    QStringList files = filesToRotate();
    if (files.isEmpty()) return;
    // The shown page's unsaved edit would later be saved over the turned file and undo the turn:
    // it is saved or dropped first (saving a cache page may rename its item, so the list is made
    // again), and kept with nothing turned when it could not be saved.
    if (editedPageNeedsSaving() && files.contains(currentFilePath())) {
        if (!saveIfModified()) return;
        files = filesToRotate();
        if (files.isEmpty()) return;
    }
    // A file in recognition is turned only once its worker has replaced it.
    if (!waitForRecognition(files)) return;

    Dialog_MultiRotateImageFile progress(files, choice.rotateType, this);
    connect(&progress, &Dialog_MultiRotateImageFile::refreshImageFile, this,
            &MainWindow::on_dialog_multirotate_refreshImgFile);
    runDialog(&progress);
    disconnect(&progress, &Dialog_MultiRotateImageFile::refreshImageFile, this,
               &MainWindow::on_dialog_multirotate_refreshImgFile);
}

void MainWindow::on_dialog_multirotate_refreshImgFile(const QString& path) {
    pageCommands().fileRotated(path);
    // The viewer shows the file as it now is on disk.
    if (path == currentFilePath() && currentIndex() != -1) showPage();
}

// ---- image information ----

void MainWindow::on_act_imageInfo_triggered() {
    if (currentIndex() == -1) return;
    VLImage image = shownImage();
    if (!image) return;
    VLImageInfo info{};
    if (VLBase_GetImageInfo(image, &info) != 0) return;
    ImageInfoFacts facts;
    facts.width = info.width;
    facts.height = info.height;
    facts.type = info.type;
    VLBase_GetImageDpi(image, &facts.xDpi, &facts.yDpi);
    facts.frame = currentPage();
    const ImageInfoReport report = buildImageInfoReport(QFileInfo(currentFilePath()), facts);
    Dialog_ImageInfo dialog(report.fileNames, report.fileValues, report.imageNames, report.imageValues, this);
    runDialog(&dialog);
}
