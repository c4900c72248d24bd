// Construction, closing and teardown of the main window, its tool bar, context menu and status texts.
#include "MainWindow.h"

#include "SideBarSlide.h"
#include "core/BatchRecovery.h"
#include "core/DeviceUser.h"
#include "core/CrashReport.h"
#include "core/ScanEnd.h"
#include "core/ScanSession.h"
#include "dialogs/ServiceCommands.h"
#include "pages/PageList.h"
#include "views/VLImgView.h"
#include "core/DeviceUserMgr.h"
#include "core/OldLogs.h"
#include "core/SaveRules.h"
#include "VLLineEdit.h"
#include "core/VLWindowBridge.h"
#include "core/VersionDll.h"
#include "core/WindowClosing.h"
#include "Dialog_WaitingOcr.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/SchemeSelection.h"
#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "shared/SchemeList.h"
#include "dialogs/ServiceFiles.h"
#include <UserPrompts.h>
#include <Worker.h>
#include "views/VLImgThumb.h"
#include "views/Widget_Imgproc_SideBar.h"
#include "views/Dialog_FullScreen.h"

#include <QCloseEvent>
#include <QDialog>
#include <QRegularExpression>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <string>

// The pictures live in this static library; register them before the first use.
static void registerPictures() {
    Q_INIT_RESOURCE(main_pictures);
}

namespace {

const char* const kScrollFolder = ":images/image_rsc/scroll/";
// What a window manager's frame takes of the screen's width.
constexpr int kWindowFrameWidth = 10;
// The status bar's room before its first widget.
constexpr int kStatusBarIndent = 2;

QImage scrollPicture(const char* name) {
    return QImage(QString::fromLatin1(kScrollFolder) + QLatin1String(name));
}

} // namespace

MainWindow::MainWindow(const QString& lang, QWidget* parent)
    : QMainWindow(parent), language_(lang), pages_(std::make_unique<PageList>()),
      session_(std::make_unique<ScanSession>()), batchRecovery_(std::make_unique<BatchRecovery>()),
      recognitionReport_(std::make_unique<RecognitionReport>()), ui_(std::make_unique<Ui::MainWindow>()) {
    registerPictures();
    ui_->setupUi(this);
    runDialog = [](QDialog* dialog) { return dialog->exec(); };

    version_ = std::make_unique<VersionDll>(VersionDll::LoadLater{});
    service_ = std::make_unique<ServiceCommands>(static_cast<ServiceHost&>(*this), version_.get(),
                                                 QString::fromLatin1(kAppName),
                                                 QString::fromLatin1(kBrandName), language_);
    crashReport_ = std::make_unique<CrashReport>(version_.get(), kAppName, kBrandName);

    setWindowIcon(QIcon(QStringLiteral(":images/image_rsc/logo/logo.ico")));
    setWindowTitle(tr("VorlaScan"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(230, 230, 230, 255));
    setPalette(background);

    ui_->act_passwordChange->setEnabled(false);
    ui_->act_clearRoller->setVisible(false);
    // Shown once the version binding is loaded, after the first paint (they sit in a menu).
    ui_->actionact_update->setVisible(false);
    ui_->act_feedback->setVisible(false);

    buildToolBar();
    createPageWidgets();

    pageBox_ = new VLLineEdit(this);
    pageBox_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,-]+$")), pageBox_));
    pageBox_->setFixedWidth(100);
    pageBox_->setAlignment(Qt::AlignHCenter);
    pageBoxAction_ = ui_->toolBar->insertWidget(ui_->act_nextPage, pageBox_);
    ui_->toolBar->setStyleSheet(QStringLiteral("QToolBar::item{border: 0px}"));

    statusWidget_ = new Widget_StatusBar(ui_->act_zoomIn, ui_->act_zoomOut, ui_->statusBar);
    ui_->statusBar->setSizeGripEnabled(false);

    connect(viewer_, &VLImgView::scaleChanged, this, &MainWindow::on_viewerScale);
    connect(viewer_, &VLImgView::mousePos, this, &MainWindow::on_viewerMousePos);
    connect(viewer_, &VLImgView::drop, this, &MainWindow::on_viewerDrop);
    connect(viewer_, &VLImgView::doubleClicked, this, &MainWindow::on_viewerDblClick);
    // The viewer draws the shown page by itself (it follows the page from createPageWidgets); the
    // window follows with the side bar, the status line and the enabling.
    connect(&shown_, &ShownPage::imageChanged, this, &MainWindow::shownImageChanged);
    connect(&shown_, &ShownPage::statusChanged, this, &MainWindow::showPageStatus);
    connect(pages_.get(), &PageList::countChanged, this, &MainWindow::on_itemCountChanged);
    connect(pages_.get(), &PageList::selectionChanged, this, &MainWindow::on_itemSelectingChanged);
    connect(pages_.get(), &PageList::currentChanged, this, &MainWindow::on_currItemChanged);
    connect(thumb_, &VLImgThumb::itemDoubleClicked, this, &MainWindow::on_itemDoubleClicked);
    connect(thumb_, qOverload<int>(&VLImgThumb::contextMenuEvent), this, &MainWindow::on_thumbContextMenu);
    connect(thumb_, &VLImgThumb::drop, this, &MainWindow::on_thumbDrop);
    connect(pageBox_, &QLineEdit::editingFinished, this, &MainWindow::on_multiPageLineEditFinished);

    setPageListLook();
    createContextMenu();
    ui_->act_consume->setVisible(false);

    setStatus(tr("Please go to 'Menu Bar ->Scan' to select a device"));
    // A settings write that fails is told once, in red; the program goes on with what it has.
    setCfgWriteFailureHandler([this](int code) {
        QMetaObject::invokeMethod(
            this,
            [this, code] { setStatus(tr("Settings could not be saved: %1").arg(errorText(code)), true); },
            Qt::QueuedConnection);
    });

    ui_->act_autoSave->setChecked(getCfgBool("save", "autoSave", false));
    edits_.setAutoSave(ui_->act_autoSave->isChecked());
    ui_->act_autoSave->setText(tr("auto save"));
    ui_->act_autoSave->setToolTip(
        tr("when switching pictures, save the edited pictures directly without reminding"));

    ui_->act_device_log->setEnabled(false);
    ui_->act_driver_log->setEnabled(false);

    createSideBarButton();
    connectImageOps();
    buildEnablingTable();

    connectScanSession();

    bridge_ = std::make_unique<VLWindowBridge>(this);
    deviceMgr_ = std::make_unique<DeviceUserMgr>(service_->password(), bridge_->window());
    attachDevice(deviceMgr_->openDefaultDevice());
    if (!device_) showDriverProblem();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        fitScreen(screen->geometry(), screen->availableGeometry());
    sideBarSlide_->place();
    updateUiState();
    recoverInterruptedBatches();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (firstPaintDone_) return;
    firstPaintDone_ = true;
    // A timer, not a posted call: whatever the event loop holds already (the rest of the first frame,
    // input) goes first.
    QTimer::singleShot(0, this, &MainWindow::startAfterFirstPaint);
}

void MainWindow::startAfterFirstPaint() {
    if (closing_) return;
    // The old logs and downloaded packages go on a worker: a folder of many files keeps no click
    // waiting. The worker is the window's child, so it is joined before the window goes.
    const QString logs = QString::fromStdString(logFolder()), packages = configFolder();
    (new Worker(this))->start([logs, packages](const Worker::Control&) {
        deleteOldLogs(logs);
        deleteOldPackages(packages);
    });
    if (version_->load() != 0) return;
    ui_->actionact_update->setVisible(true);
    ui_->act_feedback->setVisible(true);
    version_->PostUserOpenInfo(kAppName, kBrandName);
}

void MainWindow::fitScreen(const QRect& screen, const QRect& available) {
    QSize opening = screen.width() > 1200 && screen.height() > 900 ? QSize(950, 720) : QSize(800, 600);
    // The page box appears with a multi-page file; counted from the start, it never pushes the
    // last commands behind the tool bar's extension button.
    const bool pageBoxShown = pageBoxAction_->isVisible();
    pageBoxAction_->setVisible(true);
    const int toolBarWidth = ui_->toolBar->sizeHint().width();
    pageBoxAction_->setVisible(pageBoxShown);
    // The status text shown so far (how to select a device) reads whole beside the page, size,
    // position and zoom fields, also once they show a page's values.
    const int statusBarWidth = statusWidget_->widthForWholeStatus() + kStatusBarIndent;
    const int room = available.width() - kWindowFrameWidth;
    opening.setWidth(std::max(opening.width(), std::min(std::max(toolBarWidth, statusBarWidth), room)));
    resize(opening);
}

MainWindow::~MainWindow() {
    // The recovery stops where it is (the rest is taken up at the next start): closing never waits
    // for a long journal.
    batchRecovery_->stopAndWait();
    setCfgWriteFailureHandler(nullptr);
    // The page widgets outlive this object's members while Qt deletes the children; nothing they
    // emit on the way out may reach the half-destroyed window.
    pages_->disconnect(this);
    thumb_->disconnect(this);
    // The page list widget shows pages_, a member: it goes first.
    delete thumb_;
    thumb_ = nullptr;
    viewer_->disconnect(this);
    pageBox_->disconnect(this); // a focused page box finishes its editing when the window goes
    if (device_) device_->disconnect(this);
    // The members go in reverse order of their declaration: the crash handler lets go of the
    // binding before it goes.
}

// ---- what the window holds, asked by name ----

QPushButton* MainWindow::sideBarButton() const {
    return sideBarSlide_->button();
}
Widget_Imgproc_SideBar* MainWindow::sideBar() const {
    return sideBarSlide_->bar();
}
bool MainWindow::isScanning() const {
    return session_->isBusy();
}
void MainWindow::setSignedIn(bool value) {
    service_->setSignedIn(value);
}
bool MainWindow::isSignedIn() const {
    return service_->isSignedIn();
}
QString MainWindow::adminPassword() const {
    return service_->password();
}
void MainWindow::startUpgrader(const QString& packagePath) {
    service_->startUpgrader(packagePath);
}
std::vector<int> MainWindow::selectedIndexes() const {
    return pages_->selectedIndexes();
}
QString MainWindow::itemPath(int index) const {
    return pages_->fileName(index);
}
int MainWindow::itemCount() const {
    return pages_->count();
}

void MainWindow::buildToolBar() {
    QToolBar* bar = ui_->toolBar;
    bar->addAction(ui_->act_scannerSettings);
    bar->addAction(ui_->act_acquire);
    scanIntoAction_ = new QAction(QIcon(QStringLiteral(":/images/image_rsc/actions/scanInto.png")),
                                  tr("act_acquireInto"), this);
    connect(scanIntoAction_, &QAction::triggered, this, &MainWindow::on_AcquireInto2);
    bar->addAction(scanIntoAction_);
    bar->addSeparator();
    schemeBox_ = new QComboBox(this);
    schemeBox_->setFixedWidth(150);
    bar->addWidget(schemeBox_);
    schemeBox_->addItem(defaultSchemeName());
    fillSchemeBox();
    connect(schemeBox_, &QComboBox::currentTextChanged, this, &MainWindow::on_m_acquireIntoCfg_changed);
    bar->addAction(ui_->act_fitWindowWidth);
    bar->addAction(ui_->act_fitWindowSize);
    bar->addAction(ui_->act_zoomIn);
    bar->addAction(ui_->act_zoomOut);
    bar->addAction(ui_->act_realSize);
    bar->addSeparator();
    bar->addAction(ui_->act_90Left);
    bar->addAction(ui_->act_90Right);
    bar->addAction(ui_->act_imageEdit);
    bar->addSeparator();
    bar->addAction(ui_->act_previous);
    bar->addAction(ui_->act_next);
    bar->addAction(ui_->act_previousPage);
    bar->addAction(ui_->act_nextPage);
    bar->addAction(ui_->act_sortPages);
    bar->addSeparator();
    bar->addAction(ui_->act_help);
}

void MainWindow::fillSchemeBox() {
    // A list with an empty entry is not trusted: only the default entry is offered then.
    schemeBox_->addItems(listedSchemeNames());
    const int selected = schemeBox_->findText(currentSchemeName());
    schemeBox_->setCurrentIndex(selected >= 0 ? selected : 0);
}

void MainWindow::createPageWidgets() {
    viewer_ = new VLImgView(ui_->centralwidget);
    viewer_->follow(&shown_);
    ui_->centralwidget->setMinimumWidth(160);
    ui_->verticalLayout->addWidget(viewer_);

    thumb_ = new VLImgThumb(*pages_, ui_->dockWidget);
    thumb_->setCacheFolder(getCachePath());
    ui_->dockWidget->setWidget(thumb_);
    thumb_->setMinimumWidth(200);
    resizeDocks({ui_->dockWidget}, {200}, Qt::Horizontal);
    // The page list has no title bar. An empty layout gives the empty title a height of 0; a plain
    // widget's height of -1 would make the dock's smallest size negative.
    auto* emptyTitle = new QWidget(ui_->dockWidget);
    auto* noTitle = new QHBoxLayout(emptyTitle);
    noTitle->setContentsMargins(0, 0, 0, 0);
    emptyTitle->hide();
    ui_->dockWidget->setTitleBarWidget(emptyTitle);
}

// The scroll-bar pictures both page widgets share, read once for both.
struct ScrollPictures {
    QImage null = scrollPicture("nullScrollImage.png");
    QImage hTrack = scrollPicture("hScrollImage.png");
    QImage vTrack = scrollPicture("vScrollImage.png");
    QImage left[3], right[3], top[3], bottom[3], hSlider[3], vSlider[3];

    ScrollPictures() {
        auto states = [](const char* stem, QImage(&out)[3]) {
            const char* names[3] = {"Normal", "Hot", "Push"};
            for (int i = 0; i < 3; ++i)
                out[i] = scrollPicture((QByteArray(stem) + names[i] + ".png").constData());
        };
        states("left_", left);
        states("right_", right);
        states("top_", top);
        states("bottom_", bottom);
        states("hScrollSlider_", hSlider);
        states("vScrollSlider_", vSlider);
    }
};

template <class PageWidget>
static void setScrollPictures(PageWidget* widget, const ScrollPictures& pictures) {
    widget->setNullScrollImage(&pictures.null);
    widget->setHScrollImage(&pictures.hTrack, nullptr);
    widget->setVScrollImage(&pictures.vTrack, nullptr);
    widget->setLeftImage(&pictures.left[0], &pictures.left[1], &pictures.left[2]);
    widget->setRightImage(&pictures.right[0], &pictures.right[1], &pictures.right[2]);
    widget->setTopImage(&pictures.top[0], &pictures.top[1], &pictures.top[2]);
    widget->setBottomImage(&pictures.bottom[0], &pictures.bottom[1], &pictures.bottom[2]);
    const StretchRect hStretch{4, 0, 196, 16};
    const StretchRect vStretch{0, 4, 16, 196};
    const QImage* h = pictures.hSlider;
    const QImage* v = pictures.vSlider;
    widget->setHScrollSliderImage(&h[0], &hStretch, &h[1], &hStretch, &h[2], &hStretch);
    widget->setVScrollSliderImage(&v[0], &vStretch, &v[1], &vStretch, &v[2], &vStretch);
}

void MainWindow::setPageListLook() {
    viewer_->setScrollBarEnabled(true);
    viewer_->setScrollSize(16);
    viewer_->setMinScrollSliderLength(20);

    const QImage defItem = scrollPicture("defItemImage.png");
    thumb_->setDefItemImage(&defItem);
    thumb_->setLayoutType(ThumbLayoutType::Column);
    thumb_->setItemSize(120);
    thumb_->setScrollSize(16);
    thumb_->setMinScrollSliderLength(20);
    thumb_->setItemTextHeight(0);

    const ScrollPictures pictures;
    setScrollPictures(viewer_, pictures);
    setScrollPictures(thumb_, pictures);
}

void MainWindow::createContextMenu() {
    gridAction_ = new QAction(tr("Grid"), this);
    gridAction_->setCheckable(true);
    gridAction_->setChecked(false);
    connect(gridAction_, &QAction::triggered, this, &MainWindow::on_act_thumbGrid_triggered);
    moveToAction_ = new QAction(tr("Move To..."), this);
    connect(moveToAction_, &QAction::triggered, this, &MainWindow::on_act_moveTo_triggered);

    thumbMenu_ = new QMenu(this);
    insertMenu_ = new QMenu(tr("Insert files"), thumbMenu_);
    insertMenu_->addAction(ui_->act_insert);
    insertMenu_->addAction(ui_->act_insertFromScanner);
    thumbMenu_->addAction(ui_->act_deleteFile);
    thumbMenu_->addAction(ui_->act_closeFile);
    thumbMenu_->addAction(ui_->act_closeAll);
    thumbMenu_->addAction(ui_->act_Export);
    thumbMenu_->addSeparator();
    thumbMenu_->addAction(moveToAction_);
    thumbMenu_->addMenu(insertMenu_);
    thumbMenu_->addSeparator();
    thumbMenu_->addAction(gridAction_);
}

void MainWindow::createSideBarButton() {
    sideBarSlide_ = std::make_unique<SideBarSlide>(this);
    connect(sideBarButton(), &QPushButton::clicked, this, &MainWindow::on_m_pbtn_push_clicked);
}

void MainWindow::setStatus(const QString& text, bool error) {
    statusWidget_->setStatus(text, error);
}

bool MainWindow::hasUnsavedPages() const {
    return WindowClosing::unsaved(
        {listedFiles(), session_->cachePagesWritten(), getCachePath(), isPageModified()});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once the device has ended, only recognition may still be waited for: the window may close then
    // (the wait is abandoned below).
    const bool deviceRunning = isScanning() && session_->phase() != ScanPhase::Finishing;
    const ClosingPages pages{listedFiles(), session_->cachePagesWritten(), getCachePath(), isPageModified()};
    switch (WindowClosing::close(this, deviceRunning, closePrompt_, pages)) {
    case WindowClosing::Answer::Refused:
        closePrompt_ = true;
        event->ignore();
        return;
    case WindowClosing::Answer::Kept:
        event->ignore();
        return;
    case WindowClosing::Answer::Close:
    case WindowClosing::Answer::CloseAsIs:
        break;
    }
    // A wait for recognition under way is abandoned with the window: what waited is not done.
    closing_ = true;
    for (Dialog_WaitingOcr* waiting : findChildren<Dialog_WaitingOcr*>())
        if (waiting->isVisible()) waiting->reject();
    version_->PostUserCloseInfo(kAppName, kBrandName);
    event->accept();
}
