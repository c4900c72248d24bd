// The one window of the scanning application: menus, tool bar, page list, viewer and status bar;
// the page commands, the scan commands and the device service commands.
#pragma once

// The pieces the window is the host of (their host interfaces are its bases); every other piece it
// holds is named here and included where it is used.
#include "ImageCommands.h"
#include "LeavingEditedPage.h"
#include "PageCursor.h"
#include "core/SaveCommands.h"
#include "dialogs/ServiceHost.h"
#include "views/FullScreenHost.h"

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BatchRecovery;
class CrashReport;
class DeviceUser;
class DeviceUserMgr;
class Dialog_FullScreen;
class PageCommands;
class PageList;
class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QPushButton;
class RecognitionReport;
class ScanSession;
class ServiceCommands;
class SideBarSlide;
class VersionDll;
class VLImgThumb;
class VLImgView;
class VLLineEdit;
class VLWindowBridge;
class Widget_Imgproc_SideBar;
class Widget_StatusBar;
enum class ScanFolder;
struct AquireIntoParam;
struct RecoveredBatches;
struct ScanEndBox;
struct UiEnabling;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow,
                   public FullScreenHost,
                   private SaveHost,
                   private ServiceHost,
                   private ImageHost,
                   private LeavingHost {
    Q_OBJECT

public:
    // The names the version server knows the application and its brand by.
    static constexpr const char* kAppName = "Scanner";
    static constexpr const char* kBrandName = "Vorla";

    explicit MainWindow(const QString& language, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Enables, disables, shows and hides the commands from the window's state.
    void updateUiState();
    // The opening size on a screen of this size and free area: the form's 800 x 600, 950 x 720 on
    // screens larger than 1200 x 900, and always wide enough for the whole tool bar with the page box
    // shown and for the present status text, where the free area has room for them.
    void fitScreen(const QRect& screen, const QRect& available);
    UiInputs uiInputs() const;

    // For the window's tests and the program's own checks.
    Ui::MainWindow* form() const { return ui_.get(); }
    VLImgThumb* pageList() const { return thumb_; }
    // The listed pages: the model the page list widget shows and the page commands change.
    PageList& pages() { return *pages_; }
    VLImgView* viewer() const { return viewer_; }
    Widget_StatusBar* statusWidget() const { return statusWidget_; }
    VLLineEdit* pageBox() const { return pageBox_; }
    QComboBox* schemeBox() const { return schemeBox_; }
    QAction* scanIntoAction() const { return scanIntoAction_; }
    QMenu* thumbMenu() const { return thumbMenu_; }
    QAction* moveToAction() const { return moveToAction_; }
    QAction* gridAction() const { return gridAction_; }
    QPushButton* sideBarButton() const;
    Widget_Imgproc_SideBar* sideBar() const;
    // The page on screen: the model the viewer draws and saving writes.
    const ShownPage& shownPage() const { return shown_; }
    // The shown page's image as saving writes it, or null.
    VLImage shownImage() const { return shown_.image(); }
    // Called by the full-screen viewer when it ends: the window shows again, the viewer goes.
    void exitFullScreen() override;
    // From a scan command's start until its end has been told: scan commands and closing are refused.
    bool isScanning() const override;
    // The scan session (for the window's tests: what it announces is what the page list shows).
    const ScanSession* scanSession() const { return session_.get(); }
    int currentIndex() const { return shown_.index(); }
    int currentPage() const { return shown_.page(); }
    int currentPageCount() const { return shown_.pageCount(); }
    QString currentFilePath() const { return shown_.file(); }
    void setSignedIn(bool value);
    bool isSignedIn() const;
    void setClosePrompt(bool value) { closePrompt_ = value; }
    QString adminPassword() const;
    // The administrator's commands and the launcher's start (its program folder for tests).
    ServiceCommands& service() { return *service_; }
    DeviceUser* currentDevice() const { return device_.get(); }
    VersionDll* versionBinding() const { return version_.get(); }
    // The text-recognition worker to start (VLOCR beside the program unless replaced).
    void useOcrWorker(const QString& program);

    // Runs a dialog modally and answers its result; tests replace it so that no dialog blocks.
    std::function<int(QDialog*)> runDialog;
    // Starts the installer launcher with a verified package and closes the window.
    void startUpgrader(const QString& packagePath);
    // Help: opens the manual with the desktop's program for PDF files; says so, naming the file, when
    // it is missing or no program opened it.
    static void openManual(QWidget* parent, const QString& manual);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first paint starts what the window does not need before it is drawn.
    void paintEvent(QPaintEvent* event) override;

private slots:
    // Forwarders and toggles of the form's actions.
    void on_act_exit_triggered();
    void on_act_fitWindowSize_triggered();
    void on_act_fitWindowWidth_triggered();
    void on_act_realSize_triggered();
    void on_act_zoomIn_triggered();
    void on_act_zoomOut_triggered();
    void on_act_colorInfo_triggered(bool checked);
    void on_act_toolBar_triggered(bool checked);
    void on_act_statusBar_triggered(bool checked);
    void on_act_thumbnailBar_triggered(bool checked);
    void on_act_consume_triggered();
    void on_act_autoSave_triggered();

    // A copy of the shown page under another name; the export of listed pages.
    void on_act_saveAs_triggered();
    void on_act_Export_triggered();

    // Page list commands.
    void on_act_open_triggered();
    void on_act_insert_triggered();
    void on_act_closeFile_triggered();
    void on_act_deleteFile_triggered();
    void on_act_closeAll_triggered();
    void on_act_sortPages_triggered();
    void on_act_openPageNum_triggered();
    void on_act_first_triggered();
    void on_act_previous_triggered();
    void on_act_next_triggered();
    void on_act_last_triggered();
    void on_act_firstPage_triggered();
    void on_act_previousPage_triggered();
    void on_act_nextPage_triggered();
    void on_act_lastPage_triggered();
    void on_act_fullscreen_triggered();

    // Signals of the page widgets and the page box.
    void on_currItemChanged(int index);
    void on_itemCountChanged(int count);
    void on_itemSelectingChanged();
    void on_itemDoubleClicked(int index);
    void on_thumbContextMenu(int index);
    void on_thumbDrop(const QObject* source, const QStringList& files, int pos);
    void on_viewerDrop(const QObject* source, const QStringList& files);
    void on_viewerDblClick();
    void on_viewerScale(double scale);
    void on_viewerMousePos(int x, int y);
    void on_multiPageLineEditFinished();
    void on_clearCache();

    // Help and about.
    void on_act_help_triggered();
    void on_act_about_triggered();

    // Device service commands.
    void on_act_selectDevice_triggered();
    void on_act_scannerSettings_triggered();
    void on_act_clearRoller_triggered();
    void on_act_device_log_triggered();
    void on_act_driver_log_triggered();

    // Scan commands and the scanning road.
    void on_act_acquire_triggered();
    void on_act_acquireSingle_triggered();
    void on_act_insertFromScanner_triggered();
    void on_act_acquireInto_triggered();
    void on_AcquireInto2();
    void on_scanWorkingEvent(bool recognising);
    void on_scanFinishEvent();
    void on_reloadAcquireIntoCfg();

    // Administrator, feedback and update commands.
    void on_act_signIn_triggered();
    void on_act_signOut_triggered();
    void on_act_passwordChange_triggered();
    void on_act_clrCache_triggered();
    void on_act_log_triggered();
    void on_act_feedback_triggered();
    void on_actionact_update_triggered();

private:
    // Connected by hand to actions and widgets made in code, not in the form: plain members, so that
    // the form's connection by name does not look for objects of these names.
    void on_act_moveTo_triggered();
    void on_act_thumbGrid_triggered(bool checked);
    void on_m_pbtn_push_clicked();
    void on_m_acquireIntoCfg_changed(const QString& text);

public slots:
    // Saving the shown page in place or back into the cache (also called by page switches).
    void on_act_save_triggered();

public:
    // Drops the open device (signals disconnected, administrator signed out of it).
    void closeDevice();

private:
    void buildToolBar();
    void createPageWidgets();
    void createContextMenu();
    void createSideBarButton();
    // The table of what each enabling flag governs, once every command exists.
    void buildEnablingTable();
    void fillSchemeBox();
    void setStatus(const QString& text, bool error = false);
    // When no source opened because the scanner driver is missing: says so in red in the status bar.
    void showDriverProblem();
    void updateImageSizeStatus();
    // The shown page changed (the viewer draws it by itself): the side bar takes a new page, the size
    // and the enabling follow.
    void shownImageChanged();
    // The status line follows the shown page: its reason not to show in red, and once another page
    // shows, what was said of the earlier one goes.
    void showPageStatus(const QString& text);
    bool editedPageNeedsSaving() const { return leaving_.needsSaving(); }
    // Saves the shown page as the page saver plans it (SaveCommands); true when it was written.
    // automatic: the save of auto-save, which never asks for a name and leaves a document's page
    // unsaved; pageSwitch: the save before the shown page is left for another.
    bool saveShownPage(bool automatic, bool pageSwitch = false) override;
    // Waits, with the recognition box, until no worker recognises any of the files any more; false
    // when one still does (nothing may be written to it then).
    bool waitForRecognition(const QStringList& files) override;
    // The images Open or Insert adds, chosen by the user.
    QStringList chooseImagesToOpen(const QString& caption);
    // The file steps: the list's item the cursor's step names becomes current.
    void stepFile(PageCursor::FileStep step);
    // Selects the item of the shown file again once the list's current change has run.
    void keepShownPageCurrent();
    void openMoveDialog(bool jump);
    bool deviceOpen() const;
    // The save question before the shown edited page is closed, cleared or turned on disk
    // (LeavingEditedPage::saveOrDrop): true when the caller may go on.
    bool saveIfModified() { return leaving_.saveOrDrop(); }
    // The window's side of the save questions (MainWindow_pages.cpp).
    SwitchAnswer askSaveOnSwitch() override;
    void autoSaveChosen() override;
    void tell(const QString& text) override { setStatus(text); }
    std::vector<int> selectedIndexes() const;
    // The selection that Close or Delete takes off the list, once the shown page's edit among it was
    // saved or dropped; empty when there is none, while scanning, or when the edit must stay.
    std::vector<int> selectionToLeave();
    // The page commands on the window's list, asking with the window as the boxes' parent.
    PageCommands pageCommands();
    QString itemPath(int index) const;
    int itemCount() const;
    // Cache pages listed (scans never saved), or the shown page changed and not saved.
    bool hasUnsavedPages() const override;
    void setPageListLook();
    // Takes the opened device (or null) as the window's device.
    void attachDevice(DeviceUser* opened);
    void detachDevice();
    // The checks before a scan command (ScanChecks), each true when the command may go on: the
    // folder's refusal also in red in the status bar; the question about listed pages carried out
    // (a Clear empties the list, unless a scan runs, after the save and unsaved-scan questions).
    bool checkFolderWritable(ScanFolder kind, const QString& folder);
    bool checkDiskSpace(const QString& path);
    bool askClearBeforeScan();
    // Empties the page list after its questions (the shown page's edit saved or dropped, then closing
    // unsaved scans): Close all, and Clear before a scan. False, with nothing cleared, when a question
    // was cancelled or answered No.
    bool clearListAfterQuestions();
    // A scan into the cache folder: its checks and questions in their order, then one start.
    // Pages: the disk space asked about too; OnePage: a single page; Inserted: placed where the
    // insertion dialog says, the listed pages kept.
    enum class CacheScan { Pages, OnePage, Inserted };
    void startCacheScan(CacheScan kind);
    // Lists a file the scan session announced, at position (-1: appended).
    void listScannedPage(const QString& file, int position);
    // Enables the device for the scan the session has just started (normal or single); a refusal is
    // shown in the status bar and leaves the session idle.
    void enableDevice(bool single);
    // The end of a scan (or a recognition failure known after it): its first line in red when it
    // says more than a plain end, and a box that asks to scan on (a single scan again) when it may.
    void tellScanEnd(const ScanEndBox& box, bool single);
    void startBatch(const AquireIntoParam& param);
    // The window's side of the road: the session's announced files are listed, its start and end of
    // transfers reach the slots above; recognition that failed is told in the status bar.
    void connectScanSession();
    // Exports the driver's log (true) or the device's and tells how that went.
    void showLog(bool driverLog);

    // The window's side of the save commands (MainWindow_save.cpp).
    std::optional<ChosenName> chooseName(bool copy, const QString& folder) override;
    QStringList listedFiles() const override;
    void forgetMousePress() override;
    void shownPageWritten(SavePlan::Kind kind, const QString& target) override;
    // What a save tells is a report of that save: it gives way at the next scan or page change.
    void showStatus(const QString& text, bool error) override;
    std::optional<int> runBehindBusyBox(const QString& text, const LongWork& work) override;
    QWidget* boxParent() const override { return const_cast<MainWindow*>(this); }
    // The window's side of the service commands (MainWindow_service.cpp).
    bool runSignIn(const QString& password) override;
    std::optional<QString> runPasswordChange(const QString& password) override;
    void runClearCache() override;
    void runLogManager() override;
    void deviceSignIn(bool signedIn) override;
    void signInChanged() override { updateUiState(); }
    void closeForUpgrade() override;

    QString language_;
    bool closePrompt_ = true;
    // The window's close was accepted: a wait that it ended does not go on to what followed it.
    bool closing_ = false;
    // What waits for the window to be drawn: the version binding (its manager's first request
    // loads the HTTP library and asks the server), then the usage record of this start.
    void startAfterFirstPaint();
    bool firstPaintDone_ = false;

    VLImgView* viewer_ = nullptr;
    VLImgThumb* thumb_ = nullptr;
    Widget_StatusBar* statusWidget_ = nullptr;
    VLLineEdit* pageBox_ = nullptr;
    QComboBox* schemeBox_ = nullptr;
    QAction* scanIntoAction_ = nullptr;
    QAction* pageBoxAction_ = nullptr;
    QMenu* thumbMenu_ = nullptr;
    QMenu* insertMenu_ = nullptr;
    QAction* moveToAction_ = nullptr;
    QAction* gridAction_ = nullptr;
    std::vector<UiEnabling> enabling_;
    // The side bar and its button at the right edge, made with the window.
    std::unique_ptr<SideBarSlide> sideBarSlide_;

    // Page state: the listed pages (shown by thumb_, which goes before them) and the shown one (drawn
    // by viewer_, which follows it while both live), with the steps through them.
    std::unique_ptr<PageList> pages_;
    ShownPage shown_;
    PageCursor cursor_{shown_};
    // What the status line says of the shown page, while it says it.
    QString pageStatus_;
    // The edits of the shown page and auto-save (ImageCommands, on this window as its ImageHost).
    ImageCommands edits_{shown_, *this};
    // The save questions before the edited page is left (LeavingEditedPage, on this window).
    LeavingEditedPage leaving_{shown_, edits_, *this, this};
    // Save, auto-save, Save As and the export's check, carried out on this window (SaveHost).
    SaveCommands saving_{*this};

    // The scan: its state, page writer, recognition queue and device wiring (destroyed after the
    // device that feeds it).
    std::unique_ptr<ScanSession> session_;
    // Makes the files of batches a killed or crashed run left, at the start, on the recovery's worker
    // (MainWindow_scan.cpp); joined first when the window goes.
    void recoverInterruptedBatches();
    // Lists the files the recovery made and tells what it found.
    void showRecoveredBatches(const RecoveredBatches& recovered);
    std::unique_ptr<BatchRecovery> batchRecovery_;
    // When a recognising scan's failures are told: with its end, or by themselves once known.
    std::unique_ptr<RecognitionReport> recognitionReport_;

    // What the window owns beyond its child widgets, in the order of construction and destroyed in
    // reverse: the form, the version binding, the crash handler and the service commands that post
    // to it, the native window for the TWAIN client, the device layer on it and the open
    // device (the device stops before the scan session it feeds), then what comes and goes: the waiting box
    // of a recognising scan and the full-screen viewer.
    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<VersionDll> version_;
    std::unique_ptr<CrashReport> crashReport_;
    std::unique_ptr<ServiceCommands> service_;
    std::unique_ptr<VLWindowBridge> bridge_;
    std::unique_ptr<DeviceUserMgr> deviceMgr_;
    std::unique_ptr<DeviceUser> device_;
    std::unique_ptr<QDialog> waitingDialog_;
    std::unique_ptr<Dialog_FullScreen> fullScreen_;

    // ---- Image operations on the shown page (MainWindow_imageOps.cpp) ----
public:
    // The shown page was changed and not saved.
    bool isPageModified() const { return shown_.isModified(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_act_90Left_triggered();
    void on_act_90Right_triggered();
    void on_act_180_triggered();
    void on_act_adjust_triggered();
    void on_act_autoCrop_triggered();
    void on_act_imageEdit_triggered();
    void on_act_multiRotate_triggered();
    void on_act_imageInfo_triggered();

private:
    void on_dialog_sideBar_finish(bool ok);
    void connectImageOps();
    // The side bar takes a copy of the page as its source; its Ok is off until a preview.
    void sideBarTakes(VLImage image);
    // The window's side of the image commands (MainWindow_imageOps.cpp).
    void offerSideBarOk(bool offered) override;
    bool saveEditedPage() override;
};
