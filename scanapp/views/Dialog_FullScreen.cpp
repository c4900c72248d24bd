/*
 * Shows the pages of a list of image files on the full screen, with a control bar and an exit
 * button that fade away when the mouse rests. Moving to another file goes through openFile, moving
 * within a file changes currentPage_; both end in showCurrentPage, which loads the page, shows the
 * bar and updates the buttons. In currentFile_ and currentPage_ the value -1 means that none is
 * chosen. The dialog does not close itself: each way out asks the host through exitLater.
 */
#include "Dialog_FullScreen.h"

#include "page_file.h"
#include "ui_Dialog_FullScreen.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

// The icons of the control bar are compiled into this library.
static void initFullScreenIcons() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the
    // unnamed one below.
    Q_INIT_RESOURCE(views_icons);
}

namespace {

// After the last mouse movement the bar stays for 1000 ms and then fades over 4000 ms, so it has
// vanished after about five seconds.
const int kHideDelayMs = 1000;
const int kFadeMs = 4000;
const double kBarOpacity = 0.7;

} // namespace

// An index outside the list is ignored together with its page, and both members keep their initial
// values. currPage is not compared with the page count here; a page that cannot be loaded leads to
// an empty view.
Dialog_FullScreen::Dialog_FullScreen(FullScreenHost* mainWindow, const QStringList& fileNames, int currIndex,
                                     int currPage)
    : QDialog(nullptr), ui(std::make_unique<Ui::Dialog_FullScreen>()), mainWindow_(mainWindow),
      fileNames_(fileNames), hideTimer_(this) {
    // Must come before setupUi, which builds the bar and looks up its icons.
    initFullScreenIcons();
    hideTimer_.setObjectName(QStringLiteral("hideTimer"));
    if (currIndex >= 0 && currIndex < fileNames_.size()) {
        currentFile_ = currIndex;
        currentPage_ = currPage;
    }
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideDelayMs);
    // setupUi also connects slots such as on_btn_next_clicked by object name. Renaming a button in
    // the form without its slot would silently break the link; only the timer and the view are
    // connected by hand below.
    ui->setupUi(this);
    // The viewer fills the screen and shows the page on black.
    ui->view->setBackground(Qt::black);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(35);
    font.setBold(true);
    font.setWeight(75);
    ui->btn_exit->setFont(font);
    ui->btn_exit->setText(tr("Exit fullscreen"));
    ui->btn_exit->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background-color: rgb(0, 0, 0);"));

    // The effects belong to the widgets they are installed on; the fades animate them.
    barEffect_ = new QGraphicsOpacityEffect(ui->contrlWidget);
    exitEffect_ = new QGraphicsOpacityEffect(ui->btn_exit);
    barEffect_->setOpacity(kBarOpacity);
    exitEffect_->setOpacity(kBarOpacity);
    ui->contrlWidget->setGraphicsEffect(barEffect_);
    ui->btn_exit->setGraphicsEffect(exitEffect_);
    barFade_ = new QPropertyAnimation(barEffect_, "opacity", this);
    exitFade_ = new QPropertyAnimation(exitEffect_, "opacity", this);
    for (QPropertyAnimation* fade : {barFade_, exitFade_}) {
        fade->setStartValue(kBarOpacity);
        fade->setEndValue(0.0);
        fade->setDuration(kFadeMs);
    }

    connect(&hideTimer_, &QTimer::timeout, this, &Dialog_FullScreen::on_hide);
    connect(ui->view, &VLImgView::escape, this, &Dialog_FullScreen::on_escape);
    connect(ui->view, &VLImgView::mousePos, this, &Dialog_FullScreen::on_mousePos);

    // setWindowFlags hides a window that is already visible, so the flags are set before
    // showFullScreen.
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);
    showFullScreen();
    ui->view->setFocus();

    // Does not use openFile, which would reset the page to 0 and lose the page the caller asked
    // for.
    if (!fileNames_.isEmpty() && currentFile_ != -1) {
        currentPath_ = fileNames_.at(currentFile_);
        readPageCount();
    }
    showCurrentPage();
}

// Defined here because deleting ui needs the complete Ui class, which this file includes.
Dialog_FullScreen::~Dialog_FullScreen() = default;

void Dialog_FullScreen::readPageCount() {
    pageCount_ = filePageCount(currentPath_);
}

void Dialog_FullScreen::showCurrentPage() {
    if (currentFile_ != -1 && currentPage_ != -1) {
        const vl::ImagePtr image = loadFilePage(currentPath_, currentPage_);
        // A failed load clears the view, so the previous page does not stay on screen under the
        // new position.
        if (image)
            ui->view->setImage(image.get());
        else
            ui->view->clearImage();
    }
    showBar();
    updateButtons();
}

// With three files, the first one open and currentFile_ at 0, btn_prePage is off and btn_nextPage
// on. With no file chosen both are on, since either opens the first file. btn_pre and btn_next
// move within the file: on page index 2 of 3 only btn_pre is on.
void Dialog_FullScreen::updateButtons() {
    const bool listed = !fileNames_.isEmpty();
    const int last = int(fileNames_.size()) - 1;
    ui->btn_prePage->setEnabled(listed && (currentFile_ == -1 || currentFile_ >= 1));
    ui->btn_nextPage->setEnabled(listed && (currentFile_ == -1 || currentFile_ < last));
    const bool paged = currentFile_ != -1 && pageCount_ >= 1;
    ui->btn_pre->setEnabled(paged && currentPage_ >= 1);
    ui->btn_next->setEnabled(paged && currentPage_ != -1 && currentPage_ < pageCount_ - 1);
    ui->btn_exit->setEnabled(true);
}

// The fades are stopped first, because a running animation would overwrite the opacity set here.
// Starting the timer again restarts its full delay, so continued movement keeps the bar visible.
void Dialog_FullScreen::showBar() {
    barFade_->stop();
    exitFade_->stop();
    barEffect_->setOpacity(kBarOpacity);
    exitEffect_->setOpacity(kBarOpacity);
    hideTimer_.start(kHideDelayMs);
}

// index must lie within the list; the callers check the ends. The path is set before
// readPageCount, which uses it, and the page returns to 0 because the old number belongs to
// another file.
void Dialog_FullScreen::openFile(int index) {
    currentFile_ = index;
    currentPath_ = fileNames_.at(index);
    readPageCount();
    currentPage_ = 0;
    showCurrentPage();
}

// Without a host the request has no effect. Since the call is bound to this dialog, Qt drops it if
// the dialog is destroyed before it runs, so several requests in a row do no harm.
void Dialog_FullScreen::exitLater() {
    // The host deletes this dialog: let the click or key that asked for it finish first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (mainWindow_) mainWindow_->exitFullScreen();
        },
        Qt::QueuedConnection);
}

void Dialog_FullScreen::on_btn_exit_clicked() {
    exitLater();
}

void Dialog_FullScreen::on_escape() {
    exitLater();
}

// The event is refused so that the window stays until the host ends full screen mode.
void Dialog_FullScreen::closeEvent(QCloseEvent* event) {
    event->ignore();
    exitLater();
}

// QDialog calls this for the Escape key; the base version would hide the dialog without telling
// the host.
void Dialog_FullScreen::reject() {
    exitLater();
}

// Stops at the last file instead of wrapping round to the first.
void Dialog_FullScreen::on_btn_nextPage_clicked() {
    if (fileNames_.isEmpty() || currentFile_ == int(fileNames_.size()) - 1) return;
    openFile(currentFile_ == -1 ? 0 : currentFile_ + 1);
}

void Dialog_FullScreen::on_btn_prePage_clicked() {
    if (fileNames_.isEmpty() || currentFile_ == 0) return;
    openFile(currentFile_ == -1 ? 0 : currentFile_ - 1);
}

void Dialog_FullScreen::on_btn_next_clicked() {
    if (currentFile_ == -1 || pageCount_ <= 0) return;
    // Repeats the condition of updateButtons, so a call that does not come from an enabled button
    // cannot run past the last page.
    if (currentPage_ != -1 && currentPage_ < pageCount_ - 1) {
        ++currentPage_;
        showCurrentPage();
    }
}

void Dialog_FullScreen::on_btn_pre_clicked() {
    if (currentFile_ == -1 || pageCount_ <= 0) return;
    if (currentPage_ > 0) {
        --currentPage_;
        showCurrentPage();
    }
}

// Each fade begins at its start value of 0.7 and ends at 0. The widgets become transparent but are
// not hidden, so they still receive the mouse.
void Dialog_FullScreen::on_hide() {
    barFade_->start();
    exitFade_->start();
}

// The position is irrelevant; a report from the view is enough to bring the bar back.
void Dialog_FullScreen::on_mousePos(int, int) {
    showBar();
}
