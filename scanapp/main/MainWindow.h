// The one window of the scanning application: menus, tool bar, page list, viewer and status bar;
// the page commands, the scan commands and the device service commands.
#pragma once

#include "UiState.h"
#include "ViewerPlaceholder.h"

#include <AquireIntoParam.h>
#include <VLBase.h>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class VLImgThumb;
class VLLineEdit;
class Widget_StatusBar;

namespace Ui {
class MainWindow;
}

using PageViewer = ViewerPlaceholder;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const QString& language, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Enables, disables, shows and hides the commands from the window's state.
    void updateUiState();
    UiInputs uiInputs() const;

    // For the window's tests and the program's own checks.
    Ui::MainWindow* form() const { return ui; }
    VLImgThumb* pageList() const { return thumb_; }
    PageViewer* viewer() const { return viewer_; }
    Widget_StatusBar* statusWidget() const { return statusWidget_; }
    VLLineEdit* pageBox() const { return pageBox_; }
    QComboBox* schemeBox() const { return schemeBox_; }
    QAction* scanIntoAction() const { return scanIntoAction_; }
    QMenu* thumbMenu() const { return thumbMenu_; }
    QAction* moveToAction() const { return moveToAction_; }
    QAction* gridAction() const { return gridAction_; }
    QPushButton* sideBarButton() const { return sideBarButton_; }
    bool isScanning() const { return scanning; }
    int currentIndex() const { return currIndex; }
    int currentPage() const { return currPage; }
    int currentPageCount() const { return pageCount; }
    QString currentFilePath() const { return currFilePath; }
    void setSignedIn(bool value);
    bool isSignedIn() const { return signedIn; }
    void setClosePrompt(bool value) { closePrompt = value; }
    QString adminPassword() const { return password; }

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
    void on_act_moveTo_triggered();
    void on_act_thumbGrid_triggered(bool checked);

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
    void on_m_pbtn_push_clicked();
    void on_clearCache();

    // Help and about.
    void on_act_help_triggered();

public:
    // Saving the shown page in place or back into the cache (also called by page switches).
    void on_act_save_triggered();

private:
    void buildToolBar();
    void createPageWidgets();
    void createContextMenu();
    void createSideBarButton();
    void placeSideBar();
    void fillSchemeBox();
    void setStatus(const QString& text, bool error = false);
    void updateImageSizeStatus();
    VLImage loadCurrentPage() const;
    // Shows a loaded page in the viewer and the side bar and destroys it; null clears the viewer.
    void showLoadedImage(VLImage image);
    void showPage();
    bool editedPageNeedsSaving() const;
    // Saves the shown page (in place, or a cache page); true when it was written.
    bool saveShownPage();
    void openMoveDialog(bool jump);
    bool deviceOpen() const;
    // Side bar (placeholder until the side bar widget joins): size, slide, visibility, source.
    QSize sideBarSize() const;
    void animateSideBar(const QRect& from, const QRect& to);
    void updateSideBarVisibility(bool shown);
    void sideBarTakesSource(VLImage image);
    void saveIfModified();
    std::vector<int> selectedIndexes() const;
    QString itemPath(int index) const;
    int itemCount() const;
    bool hasUnsavedPages() const;
    void setPageListLook();

    Ui::MainWindow* ui;
    QString language;
    QString password;
    bool signedIn = false;
    bool autoSave = false;
    bool closePrompt = true;

    PageViewer* viewer_ = nullptr;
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
    bool sideBarShown = false;

    // Page state.
    QString currFilePath;
    int currIndex = -1;
    int pageCount = 0;
    int currPage = -1;
    bool modified = false;
    bool sideBarPreview = false;
    bool savingOnPageSwitch = false;
    QString saveAsPath;

    // Scan state.
    bool scanning = false;
};
