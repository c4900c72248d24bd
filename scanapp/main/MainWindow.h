// The one window of the scanning application: menus, tool bar, page list, viewer and status bar;
// the page commands, the scan commands and the device service commands.
#pragma once

#include "PageCursor.h"
#include "core/BatchJournal.h"
#include "core/BatchRecovery.h"
#include "core/PageSaver.h"
#include "UiState.h"
#include "core/ScanSession.h"

#include "shared/AquireIntoParam.h"
#include "views/FullScreenHost.h"
#include "shared/SaveParams.h"
#include <VLBase.h>
#include "views/VLImgView.h"
#include <vl_image_ptr.h>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DeviceUser;
class DeviceUserMgr;
class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class Dialog_FullScreen;
class VLImgThumb;
class VersionDll;
class VLLineEdit;
class VLWindowBridge;
class Widget_Imgproc_SideBar;
class Widget_StatusBar;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow, public FullScreenHost {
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
    VLImgView* viewer() const { return viewer_; }
    Widget_StatusBar* statusWidget() const { return statusWidget_; }
    VLLineEdit* pageBox() const { return pageBox_; }
    QComboBox* schemeBox() const { return schemeBox_; }
    QAction* scanIntoAction() const { return scanIntoAction_; }
    QMenu* thumbMenu() const { return thumbMenu_; }
    QAction* moveToAction() const { return moveToAction_; }
    QAction* gridAction() const { return gridAction_; }
    QPushButton* sideBarButton() const { return sideBarButton_; }
    Widget_Imgproc_SideBar* sideBar() const { return sideBar_; }
    // The image the viewer shows (the viewer's own), or null.
    VLImage shownImage() const;
    // Called by the full-screen viewer when it ends: the window shows again, the viewer goes.
    void exitFullScreen() override;
    // From a scan command's start until its end has been told: scan commands and closing are refused.
    bool isScanning() const { return session_.isBusy(); }
    int currentIndex() const { return cursor_.index(); }
    int currentPage() const { return cursor_.page(); }
    int currentPageCount() const { return cursor_.pageCount(); }
    QString currentFilePath() const { return cursor_.filePath(); }
    void setSignedIn(bool value);
    bool isSignedIn() const { return signedIn_; }
    void setClosePrompt(bool value) { closePrompt_ = value; }
    QString adminPassword() const { return password_; }
    DeviceUser* currentDevice() const { return device_.get(); }
    VersionDll* versionBinding() const { return version_.get(); }
    // The text-recognition worker to start (VLOCR beside the program unless replaced).
    void useOcrWorker(const QString& program);

    // Runs a dialog modally and answers its result; tests replace it so that no dialog blocks.
    std::function<int(QDialog*)> runDialog;
    // Starts the installer launcher with a verified package and closes the window.
    void startUpgrader(const QString& packagePath);
    // Where the launcher is copied from; empty: the program's own folder (tests give another).
    QString upgraderProgramFolder;
    // The crash handler registered at start: writes crash.dmp into the log folder and posts it.
    static void crashCallback(void* exceptionAddress, void* param);
    // Help: opens the manual with the desktop's program for PDF files; says so, naming the file, when
    // it is missing or no program opened it.
    static void openManual(QWidget* parent, const QString& manual);

signals:
    void post_new_image(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;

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
    void on_newImage(void* image);
    void on_scanWorkingEvent();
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
    void on_post_new_image(const QString& file);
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
    void placeSideBar();
    void fillSchemeBox();
    void setStatus(const QString& text, bool error = false);
    // When no source opened because the scanner driver is missing: says so in red in the status bar.
    void showDriverProblem();
    void updateImageSizeStatus();
    // The current page; when it cannot be read, the status bar says why in red.
    vl::ImagePtr loadCurrentPage();
    // Shows a loaded page in the viewer and the side bar; null clears the viewer.
    void showLoadedImage(vl::ImagePtr image);
    void showPage();
    bool editedPageNeedsSaving() const;
    // Saves the shown page as the page saver plans it; true when it was written. automatic: the save
    // of auto-save, which never asks for a name and leaves a document's page unsaved; pageSwitch: the
    // save before the shown page is left for another.
    bool saveShownPage(bool automatic, bool pageSwitch = false);
    // Carries out a plan of the page saver: the save dialog, the wait for recognition, the write and
    // the report; true when the page was written.
    bool runSavePlan(VLImage image, SavePlan plan);
    // Waits, with the recognition box, until no worker recognises any of the files any more; false
    // when one still does (nothing may be written to it then).
    bool waitForRecognition(const QStringList& files);
    // Before the shown edited page is left for another: the save question (or auto-save); false when
    // the page must stay, as after Cancel or a failed save.
    bool leaveEditedPage();
    // The same before opened or inserted files take the viewer; an edit the user dropped goes first.
    bool leaveEditedPageForNewFiles();
    // The images Open or Insert adds, chosen by the user.
    QStringList chooseImagesToOpen(const QString& caption);
    // Selects the item of the shown file again once the list's current change has run.
    void keepShownPageCurrent();
    // A target that is already a listed page is refused with a box; true when refused.
    bool refuseListedTarget(const QString& target);
    // Writes the image as a file, or as a recognised document, with the record for its pixel type.
    // mayReplace: the user agreed to replace an existing target; else the write never replaces one.
    int writeImageAs(VLImage image, const QString& target, bool ocr, const SaveParams& params,
                     bool mayReplace);
    // The box of a save that succeeded, unless quiet (auto-save is on).
    void reportSaveSuccess(bool quiet);
    // The critical box and the red status text of a failed save.
    void reportSaveFailure(int result, const QString& file);
    void openMoveDialog(bool jump);
    // Deletes the files of the listed items from the disk and takes their items off the list; a file
    // that stays on the disk keeps its item, and one message names each such file with the reason.
    void deleteListedFiles(const std::vector<int>& indexes);
    bool deviceOpen() const;
    void updateSideBarVisibility(bool shown);
    void sideBarTakesSource(VLImage image);
    // The save question before the shown edited page is closed, cleared or turned on disk: true when
    // the caller may go on (saved, or the edit dropped by No); false after Cancel, Escape, closing the
    // box or a save that did not happen, the page and its edits kept.
    bool saveIfModified();
    std::vector<int> selectedIndexes() const;
    // Before listed items leave the list: scanned pages among them that were never saved exist only in
    // the cache folder, which loses this run's scans when the program ends. The user is asked first,
    // with how many (No the default); true when none is among them or the user agreed.
    bool confirmClosingUnsavedScans(const std::vector<int>& indexes);
    QString itemPath(int index) const;
    int itemCount() const;
    bool hasUnsavedPages() const;
    void setPageListLook();
    // Takes the opened device (or null) as the window's device.
    void attachDevice(DeviceUser* opened);
    void detachDevice();
    bool checkFolderWritable(int type, const QString& folder);
    bool checkDiskSpace(const QString& path);
    int askClearBeforeScan();
    // Enables the device for the scan the session has just started (normal or single); a refusal is
    // shown in the status bar and leaves the session idle.
    void enableDevice(bool single);
    // The end of a scan the device stopped or that lost pages: said in red and in a box that asks to
    // scan on only when that can work.
    void tellScanEnd(const ScanSession::Ending& ending);
    // The status text of a scan the device refused, naming the reason it gave.
    static QString scanRefusalText(int result);
    void startBatch(const AquireIntoParam& param);
    // Gives the scan session the window's side of the road: the device's events and written files
    // reach the slots below; recognition that failed is told in the status bar.
    void connectScanSession();
    // Exports the driver's log (true) or the device's and tells how that went.
    void showLog(bool driverLog);
    void removeOwnCachePages(const QString& cacheFolder);

    QString language_;
    QString password_;
    bool signedIn_ = false;
    bool autoSave_ = false;
    bool closePrompt_ = true;
    // The window's close was accepted: a wait that it ended does not go on to what followed it.
    bool closing_ = false;

    VLImgView* viewer_ = nullptr;
    Widget_Imgproc_SideBar* sideBar_ = nullptr;
    QPropertyAnimation* sideBarAnimation_ = nullptr;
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
    QPushButton* sideBarButton_ = nullptr;
    QPropertyAnimation* buttonAnimation_ = nullptr;
    bool sideBarShown_ = false;

    // Page state.
    PageCursor cursor_;
    bool sideBarPreview_ = false;
    PageSaver saver_;

    // The scan: its state, page writer, recognition queue and device wiring (destroyed after the
    // device that feeds it).
    ScanSession session_;
    // Makes the files of batches a killed or crashed run left, at the start, on the recovery's worker
    // (MainWindow_scan.cpp); joined first when the window goes.
    void recoverInterruptedBatches();
    // Lists the files the recovery made and tells what it found.
    void showRecoveredBatches(const RecoveredBatches& recovered);
    BatchRecovery batchRecovery_;

    // What the window owns beyond its child widgets, in the order of construction and destroyed in
    // reverse: the form, the version binding (the crash handler's, cleared first), the native window
    // for the TWAIN client, the device layer on it and the open device (the device stops before the
    // scan session it feeds), then what comes and goes: the waiting box of a recognising scan and the
    // full-screen viewer.
    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<VersionDll> version_;
    std::unique_ptr<VLWindowBridge> bridge_;
    std::unique_ptr<DeviceUserMgr> deviceMgr_;
    std::unique_ptr<DeviceUser> device_;
    std::unique_ptr<QDialog> waitingDialog_;
    std::unique_ptr<Dialog_FullScreen> fullScreen_;

    // ---- Image operations on the shown page (MainWindow_imageOps.cpp) ----
public:
    // The shown page was changed and not saved.
    bool isPageModified() const { return cursor_.isModified(); }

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
    // Connected by hand to the dialogs' signals (plain members, see above).
    void on_dialog_adjust_applyToImage(VLImage image);
    void on_dialog_multirotate_refreshImgFile(const QString& path);
    void on_dialog_sideBar_applyToImage(VLImage source, int brightness, int contrast, double gamma,
                                        bool enhanceText);
    void on_dialog_sideBar_finish(bool ok);
    void connectImageOps();
    // The viewer shows a new page image and the side bar takes it as its source (both copy it).
    void applyNewImage(VLImage image);
    // The page counts as changed; saved at once with auto-save.
    void markModified();
    void rotateShownPage(int (VLImgView::*turn)());
};
