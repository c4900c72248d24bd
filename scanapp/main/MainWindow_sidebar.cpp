// The image-processing side bar at the window's right edge. PLACEHOLDER until the side bar widget
// joins the build: only the push button exists, and it has nothing to slide in.
#include "MainWindow.h"

#include <QPushButton>

QSize MainWindow::sideBarSize() const {
    return QSize(0, 0);
}
void MainWindow::animateSideBar(const QRect&, const QRect&) {}
void MainWindow::updateSideBarVisibility(bool) {
    sideBarButton_->setVisible(false);
}
void MainWindow::sideBarTakesSource(VLImage) {}
void MainWindow::openMoveDialog(bool) {}
