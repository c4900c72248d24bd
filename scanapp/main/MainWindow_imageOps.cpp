// Image operations on the shown page: the window runs the dialogs (adjustment, automatic crop, the
// annotation editor, rotating files, image information) and is the image commands' host; what each
// edit makes of the page and what follows it is ImageCommands'. The edited page lives in the shown
// page (ShownPage), which the viewer draws, until it is saved or dropped.
#include "MainWindow.h"

#include "SideBarSlide.h"
#include "pages/PageList.h"
#include "views/VLImgView.h"

#include "ui_MainWindow.h"

#include "pages/PageCommands.h"
#include "views/Dialog_ImageInfo.h"
#include "views/VLImageQt.h"
#include "views/Widget_Imgproc_SideBar.h"
#include "views/editing/Dialog_ImageEditor.h"
#include "views/editing/Dialog_ImgProc_Adjust.h"
#include "views/editing/Dialog_ImgProc_AutoCrop.h"
#include "views/editing/Dialog_MultiRotate.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include "views/editing/ImageInfoReport.h"

#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>

void MainWindow::connectImageOps() {
    connect(sideBar(), &Widget_Imgproc_SideBar::applyToImage, this,
            [this](VLImage source, int brightness, int contrast, double gamma, bool enhanceText) {
                edits_.preview(source, brightness, contrast, gamma, enhanceText);
            });
    connect(sideBar(), &Widget_Imgproc_SideBar::finish, this, &MainWindow::on_dialog_sideBar_finish);
}

// ---- the image commands' host ----

void MainWindow::offerSideBarOk(bool offered) {
    sideBar()->setOkEnabled(offered);
}
bool MainWindow::saveEditedPage() {
    return saveShownPage(true);
}

// ---- rotations ----

void MainWindow::on_act_90Left_triggered() {
    edits_.turn(ShownPage::Turn::Left);
}
void MainWindow::on_act_90Right_triggered() {
    edits_.turn(ShownPage::Turn::Right);
}
void MainWindow::on_act_180_triggered() {
    edits_.turn(ShownPage::Turn::Half);
}

// ---- adjustment, automatic crop, annotation editor ----

void MainWindow::on_act_adjust_triggered() {
    VLImage image = shownImage();
    if (!image) return;
    const ImageCommands::Resolution dpi = ImageCommands::resolutionOf(image);
    Dialog_ImgProc_Adjust dialog(image, this);
    // The previews are shown while the dialog runs; they own these images, the viewer takes copies.
    connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, this,
            [this](VLImage preview) { edits_.adjustPreview(preview); });
    const bool accepted = runDialog(&dialog) == QDialog::Accepted;
    dialog.disconnect(this);
    edits_.adjustEnded(accepted ? dialog.getAdjustedImage() : nullptr, accepted, dpi);
}

void MainWindow::on_act_autoCrop_triggered() {
    if (!shownImage()) return;
    Dialog_ImgProc_AutoCrop dialog(this);
    if (runDialog(&dialog) == QDialog::Accepted) edits_.autoCrop(dialog);
}

void MainWindow::on_act_imageEdit_triggered() {
    // Every page type the viewer shows, through the one wrapper; the editor copies the picture.
    VLImage image = shownImage();
    const QImage picture = image ? wrapVLImage(image) : QImage();
    if (picture.isNull()) return;
    Dialog_ImageEditor dialog(this);
    dialog.setImage(picture);
    if (runDialog(&dialog) == QDialog::Accepted) edits_.edited(copyQImage(dialog.getImage()));
}

// ---- side bar ----

void MainWindow::on_dialog_sideBar_finish(bool ok) {
    edits_.sideBarEnded(ok);
    emit sideBarButton()->clicked();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (sideBarSlide_) sideBarSlide_->place();
}

// ---- rotating files ----

void MainWindow::on_act_multiRotate_triggered() {
    if (itemCount() == 0) return;
    Dialog_MultiRotate choice(this);
    if (runDialog(&choice) != QDialog::Accepted) return;
    QStringList files = ImageCommands::filesToRotate(*pages_, choice.pageType, currentIndex());
    if (files.isEmpty()) return;
    // The shown page's unsaved edit would later be saved over the turned file and undo the turn:
    // it is saved or dropped first (saving a cache page may rename its item, so the list is made
    // again), and kept with nothing turned when it could not be saved.
    if (editedPageNeedsSaving() && files.contains(currentFilePath())) {
        if (!saveIfModified()) return;
        files = ImageCommands::filesToRotate(*pages_, choice.pageType, currentIndex());
        if (files.isEmpty()) return;
    }
    // A file in recognition is turned only once its worker has replaced it.
    if (!waitForRecognition(files)) return;

    Dialog_MultiRotateImageFile progress(files, choice.rotateType, this);
    connect(&progress, &Dialog_MultiRotateImageFile::refreshImageFile, this, [this](const QString& path) {
        pageCommands().fileRotated(path);
        // The viewer shows the file as it now is on disk.
        if (path == currentFilePath() && currentIndex() != -1) shown_.reload();
    });
    runDialog(&progress);
    progress.disconnect(this);
}

// ---- image information ----

void MainWindow::on_act_imageInfo_triggered() {
    if (currentIndex() == -1) return;
    const std::optional<ImageInfoFacts> facts = ImageCommands::infoFacts(shownImage(), currentPage());
    if (!facts) return;
    const ImageInfoReport report = buildImageInfoReport(QFileInfo(currentFilePath()), *facts);
    Dialog_ImageInfo dialog(report.fileNames, report.fileValues, report.imageNames, report.imageValues, this);
    runDialog(&dialog);
}
