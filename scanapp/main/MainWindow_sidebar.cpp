// The image-processing side bar at the window's right edge, the page move and jump dialogs and the
// full-screen viewer.
#include "MainWindow.h"

#include "pages/PageList.h"
#include "views/VLImgView.h"

#include "views/Dialog_FullScreen.h"
#include "views/Dialog_MoveTo.h"
#include "views/Dialog_OpenImageIndex.h"
#include "views/VLImgThumb.h"
#include "views/Widget_Imgproc_SideBar.h"

#include <QPushButton>
#include <QSignalBlocker>

void MainWindow::sideBarTakes(VLImage image) {
    // Its settings go back to their defaults on the way, which is no preview of the new source.
    const QSignalBlocker quiet(sideBar());
    sideBar()->setSourceImage(image);
    sideBar()->setOkEnabled(false);
}

void MainWindow::openMoveDialog(bool jump) {
    const int current = currentIndex() == -1 ? 0 : currentIndex();
    if (jump) {
        Dialog_OpenImageIndex dialog(itemCount(), current, this);
        if (runDialog(&dialog) == QDialog::Accepted) thumb_->setCurrItem(dialog.getPageIndex());
        return;
    }
    Dialog_MoveTo dialog(itemCount(), current, this);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    QStringList paths;
    for (int index : selectedIndexes())
        paths << itemPath(index);
    thumb_->moveItemsTo(paths, dialog.getTargetIndex());
}

void MainWindow::on_act_fullscreen_triggered() {
    if (isScanning() || itemCount() == 0 || currentIndex() == -1 || currentPage() == -1 || fullScreen_)
        return;
    fullScreen_ =
        std::make_unique<Dialog_FullScreen>(this, pages_->fileNames(), currentIndex(), currentPage());
    fullScreen_->show();
    hide();
}

void MainWindow::exitFullScreen() {
    show();
    if (fullScreen_) fullScreen_.release()->deleteLater();
}
