// The main window's page list commands, the page display, the page box, the side-bar slide and the
// enabling of the commands.
#include "MainWindow.h"

#include "SideBarSlide.h"
#include "UiState.h"
#include "core/ScanSession.h"
#include "pages/PageList.h"
#include "views/VLImgView.h"

#include "core/SaveRules.h"

#include "VLLineEdit.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "shared/DocumentsFolder.h"
#include "dialogs/Dialog_SaveMessageBox.h"
#include <UserPrompts.h>
#include "pages/PageCommands.h"
#include "views/page_file.h"
#include "views/VLImgThumb.h"
#include "views/Widget_Imgproc_SideBar.h"
#include "views/editing/ImageInfoReport.h"

#include <VLBase.h>

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <numeric>
#include <cerrno>
#include <unistd.h>

namespace {

// One filter group for the file dialog: the patterns are separated by spaces inside the
// parentheses. Open and Insert share it through chooseImagesToOpen, so an extension missing here
// isn't offered by either.
const char* const kOpenFilter = "(*.jpg *.jpeg *.png *.bmp *.ppm *.pgm *.pbm *.pdf *.tif *.tiff *.ofd *.gif)";

} // namespace

// Made anew for each command over the window's one page list, with the window as its host.
PageCommands MainWindow::pageCommands() {
    return PageCommands(*pages_, this);
}

// Gathers the state that the enabling depends on into one snapshot, which computeUiFlags turns
// into flags. A new condition for a command needs its input set here; cursor_ writes its own
// fields straight into the snapshot.
UiInputs MainWindow::uiInputs() const {
    UiInputs in;
    in.imageShown = shown_.image() != nullptr;
    in.itemCount = itemCount();
    in.anySelected = !selectedIndexes().empty();
    cursor_.fill(&in);
    in.scanning = isScanning();
    in.signedIn = isSignedIn();
    in.deviceOpen = deviceOpen();
    in.sideBarPreview = shown_.hasPreview();
    return in;
}

// Pairs each action, menu or widget with a pointer to the flag that governs it; several rows may
// share one flag, as the zoom and rotation commands do. The pointers are copied as they are now,
// so the ui and the members schemeBox_, moveToAction_ and scanIntoAction_ must exist before this
// runs. A command without a row isn't touched by applyUiFlags in updateUiState.
void MainWindow::buildEnablingTable() {
    Ui::MainWindow* u = ui_.get();
    enabling_ = {
        {u->act_open, &UiFlags::open},
        {u->act_insert, &UiFlags::insert},
        {u->menu_scan, &UiFlags::scanMenu},
        {schemeBox_, &UiFlags::schemeBox},
        {u->act_save, &UiFlags::save},
        {u->act_saveAs, &UiFlags::imageCommands},
        {u->act_imageEdit, &UiFlags::imageCommands},
        {u->act_zoomIn, &UiFlags::imageCommands},
        {u->act_zoomOut, &UiFlags::imageCommands},
        {u->act_fitWindowSize, &UiFlags::imageCommands},
        {u->act_fitWindowWidth, &UiFlags::imageCommands},
        {u->act_realSize, &UiFlags::imageCommands},
        {u->act_90Left, &UiFlags::imageCommands},
        {u->act_90Right, &UiFlags::imageCommands},
        {u->act_180, &UiFlags::imageCommands},
        {u->act_autoCrop, &UiFlags::imageCommands},
        {u->menu_Auto_Image_Size, &UiFlags::imageCommands},
        {u->act_Export, &UiFlags::exportFiles},
        {u->act_closeAll, &UiFlags::closeAll},
        {u->act_sortPages, &UiFlags::sortPages},
        {u->act_multiRotate, &UiFlags::multiRotate},
        {u->act_deleteFile, &UiFlags::deleteFile},
        {u->act_closeFile, &UiFlags::closeFile},
        {moveToAction_, &UiFlags::moveTo},
        {u->act_imageInfo, &UiFlags::imageInfo},
        {u->menu_multiPages, &UiFlags::multiPagesMenu},
        {u->act_previous, &UiFlags::previous},
        {u->act_next, &UiFlags::next},
        {u->act_first, &UiFlags::first},
        {u->act_last, &UiFlags::last},
        {u->act_openPageNum, &UiFlags::openPageNum},
        {u->act_previousPage, &UiFlags::previousPage},
        {u->act_nextPage, &UiFlags::nextPage},
        {u->act_firstPage, &UiFlags::firstPage},
        {u->act_lastPage, &UiFlags::lastPage},
        {u->act_fullscreen, &UiFlags::fullscreen},
        {u->menu_Rotate, &UiFlags::rotateMenu},
        {u->act_adjust, &UiFlags::adjust},
        {u->act_signIn, &UiFlags::signIn},
        {u->act_signOut, &UiFlags::signedInCommands},
        {u->act_log, &UiFlags::signedInCommands},
        {u->act_clrCache, &UiFlags::signedInCommands},
        {u->act_consume, &UiFlags::signedInCommands},
        {u->act_acquire, &UiFlags::scanCommands},
        {u->act_acquireSingle, &UiFlags::scanCommands},
        {u->act_acquireInto, &UiFlags::scanCommands},
        {scanIntoAction_, &UiFlags::scanCommands},
        {u->act_scannerSettings, &UiFlags::scanCommands},
        {u->act_insertFromScanner, &UiFlags::scanCommands},
        {u->act_device_log, &UiFlags::deviceLog},
        {u->act_driver_log, &UiFlags::driverLog},
    };
}

// Works everything out again from the current state instead of applying a change, so it can be
// called after any event and repeated without harm. The table covers plain enabling; drops, the
// page box and the side bar are set by hand below it.
void MainWindow::updateUiState() {
    const UiFlags f = computeUiFlags(uiInputs());
    applyUiFlags(enabling_, f);
    thumb_->setAcceptDrops(f.acceptDrops);
    pageBoxAction_->setVisible(f.pageBoxShown);
    // Pages count from 0 inside and from 1 in the box: page 0 of 5 reads "1/5".
    pageBox_->setText(QStringLiteral("%1/%2").arg(currentPage() + 1).arg(currentPageCount()));
    sideBarSlide_->setVisible(f.sideBarShown);
}

// ---- forwarders and toggles ----

void MainWindow::on_act_exit_triggered() {
    close();
}
void MainWindow::on_act_fitWindowSize_triggered() {
    viewer_->fitWndSize();
}
void MainWindow::on_act_fitWindowWidth_triggered() {
    viewer_->fitWndWidth();
}
void MainWindow::on_act_realSize_triggered() {
    viewer_->realSize();
}
void MainWindow::on_act_zoomIn_triggered() {
    viewer_->zoomIn();
}
void MainWindow::on_act_zoomOut_triggered() {
    viewer_->zoomOut();
}

void MainWindow::on_act_colorInfo_triggered(bool checked) {
    viewer_->setColorInfoEnabled(checked);
    setStatus(checked ? tr("colorInfo enabled") : tr("colorInfo disenabled"));
}

void MainWindow::on_act_toolBar_triggered(bool checked) {
    ui_->toolBar->setVisible(checked);
    setStatus(checked ? tr("toolBar displayed") : tr("toolBar hidden"));
}

void MainWindow::on_act_statusBar_triggered(bool checked) {
    ui_->statusBar->setVisible(checked);
    setStatus(checked ? tr("statusBar displayed") : tr("statusBar hidden"));
}

void MainWindow::on_act_thumbnailBar_triggered(bool checked) {
    ui_->dockWidget->setVisible(checked);
    setStatus(checked ? tr("thumbnailBar enabled") : tr("thumbnailBar hidden"));
}

// Left empty on purpose: the consumables action stays hidden and opens nothing.
void MainWindow::on_act_consume_triggered() {}

void MainWindow::on_act_autoSave_triggered() {
    // The action has already toggled when this runs, so its check mark is the new setting. The
    // status and the stored configuration then read it back from edits_, which holds the value in
    // force.
    edits_.setAutoSave(ui_->act_autoSave->isChecked());
    setStatus(edits_.autoSave() ? tr("enabling automatic saving") : tr("cancel auto save"));
    setCfgBool("save", "autoSave", edits_.autoSave());
}

// ---- showing pages ----

void MainWindow::shownImageChanged() {
    if (shown_.hasPreview()) {
        // The side bar keeps its source while its preview or the adjustment's is shown.
    } else if (shown_.image()) {
        // Reached only without a preview, so the side bar's source isn't replaced in the middle of
        // an adjustment.
        sideBarTakes(shown_.image());
    } else {
        // With no picture left, the last mouse position would refer to a page that is gone.
        statusWidget_->setMousePos(0, 0);
    }
    updateImageSizeStatus();
    updateUiState();
}

// An empty text clears the status bar only while it still shows what this method put there. If "A"
// came from here and another command has since written "B", an empty text leaves "B" standing.
void MainWindow::showPageStatus(const QString& text) {
    if (!text.isEmpty())
        setStatus(text, true);
    else if (!pageStatus_.isEmpty() && statusWidget_->statusText() == pageStatus_)
        setStatus(QString());
    // Stored even when empty, so that a second empty call finds nothing of its own to clear.
    pageStatus_ = text;
}

// Measures the drawn image, so during a preview the figures are those of the preview and not of
// the page beneath it.
void MainWindow::updateImageSizeStatus() {
    VLImage image = shown_.drawnImage();
    VLImageInfo info{};
    // The null test comes first, so the library isn't asked about a missing image. No image and a
    // failed query both show zeros in place of the previous page's size.
    if (!image || VLBase_GetImageInfo(image, &info) != 0) {
        statusWidget_->setImageSize(0, 0, 0);
        return;
    }
    statusWidget_->setImageSize(static_cast<int>(info.width), static_cast<int>(info.height),
                                depthOfImageType(info.type));
}

// ---- the save questions' host ----

LeavingHost::SwitchAnswer MainWindow::askSaveOnSwitch() {
    Dialog_SaveMessageBox box(this);
    // Closing the box without accepting counts as Cancel, and so does an answer the switch below
    // doesn't know. In doubt the edited page therefore stays.
    if (runDialog(&box) != QDialog::Accepted) return SwitchAnswer::Cancel;
    switch (box.answer) {
    case Dialog_SaveMessageBox::Yes:
        return SwitchAnswer::Yes;
    case Dialog_SaveMessageBox::YesToAll:
        return SwitchAnswer::YesToAll;
    case Dialog_SaveMessageBox::No:
        return SwitchAnswer::No;
    default:
        return SwitchAnswer::Cancel;
    }
}

void MainWindow::autoSaveChosen() {
    // setChecked doesn't send triggered, so on_act_autoSave_triggered doesn't run: this line
    // changes the check mark, not edits_ or the configuration.
    ui_->act_autoSave->setChecked(true);
}

void MainWindow::keepShownPageCurrent() {
    // The list has already moved on; it goes back to the item of the shown file once this change
    // has run its course. Items inserted meanwhile may have moved it, so it is found by its file.
    const QString path = currentFilePath();
    // Path and index are both copied now, because the lambda runs later, when the list may look
    // different.
    const int shown = currentIndex();
    // Queued even though it stays on the same thread: the call waits until control is back in the
    // event loop. With the window as context it is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, path, shown] {
            // The old index is tried first and the search is the fallback. If the shown file was
            // item 3 and two items were inserted before it, itemPath(3) no longer matches and
            // indexOf gives 5. When the file has left the list the result is -1 and the current
            // item isn't moved.
            const int keep = itemPath(shown) == path ? shown : pages_->indexOf(path);
            if (keep != -1) thumb_->setCurrItem(keep);
        },
        Qt::QueuedConnection);
}

// Moves the window to the list's new current item; -1 means there is none. An unsaved edit is
// settled first, while shown_ still holds the old page. Only then is the page cleared, renumbered
// or opened, and the status and enabling follow last.
void MainWindow::on_currItemChanged(int index) {
    if (editedPageNeedsSaving()) {
        const QString newPath = index == -1 ? QString() : itemPath(index);
        // Files are compared, not indexes: when the shown file just moves from item 2 to item 5,
        // nothing is being left and no question is asked.
        if (newPath != currentFilePath()) {
            // A question takes the release of a click that changed the page: the list ends the click
            // now, so that its selection follows the page shown after any answer.
            thumb_->finishPendingPress();
            // A cancelled question or a failed save keeps the edited page current, so the edit is not lost.
            if (!leaving_.forSwitch()) {
                // The return leaves shown_ on the edited page, so for a moment list and viewer
                // disagree, until the queued call brings the list back.
                keepShownPageCurrent();
                return;
            }
        }
    }

    // Another file shown: the report of an earlier command (an error or not) gives way.
    if ((index == -1 ? QString() : itemPath(index)) != currentFilePath()) statusWidget_->endTransientStatus();
    if (index == -1) {
        shown_.clear();
    } else {
        const QString path = itemPath(index);
        if (path == currentFilePath()) {
            // The same file at a new place: only its number changes. Opening it again would load
            // the page from disk and lose an unsaved edit.
            shown_.setIndex(index);
        } else {
            // Told before open, while shown_ still refers to the previous file.
            saving_.otherFileShown();
            shown_.open(index, path);
            // Removal is offered only if the file itself is gone. One that exists but gives no
            // image stays in the list without a question.
            if (!shown_.image() && !QFileInfo(path).isFile() &&
                userPrompts().askYesNo(this, QMessageBox::Question, tr("Question"),
                                       tr("file lost, remove it?"), YesEffect::Keeps)) {
                // After the removal, index no longer stands for this file, so nothing below may
                // use it.
                thumb_->removeItem(index);
                return;
            }
        }
    }
    // Count and index are read again here and not taken from the parameter, because saving or
    // opening may have changed them.
    statusWidget_->setPage(itemCount(), currentIndex());
    updateImageSizeStatus();
    updateUiState();
}

void MainWindow::on_itemCountChanged(int count) {
    statusWidget_->setPage(count, currentIndex());
    updateUiState();
}

void MainWindow::on_itemSelectingChanged() {
    updateUiState();
}
// The item number is ignored: a double click on a thumbnail brings up the file chooser, as one on
// the viewer does.
void MainWindow::on_itemDoubleClicked(int) {
    on_act_open_triggered();
}
void MainWindow::on_viewerDblClick() {
    on_act_open_triggered();
}
void MainWindow::on_viewerScale(double scale) {
    statusWidget_->setZoom(scale);
}
void MainWindow::on_viewerMousePos(int x, int y) {
    statusWidget_->setMousePos(x, y);
}

void MainWindow::on_thumbContextMenu(int index) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "thumbnail menu index=%d", index);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "show menu");
    // popup returns at once and doesn't wait for a choice; the chosen action runs later from the
    // event loop. The index goes into the debug log only.
    thumbMenu_->popup(QCursor::pos());
}

// A drag that began in the list itself reorders its items; one from elsewhere inserts new files at
// the drop position.
void MainWindow::on_thumbDrop(const QObject* source, const QStringList& files, int pos) {
    if (source == thumb_)
        thumb_->moveItems(files, pos);
    else
        thumb_->insertItems(files, pos, false, true);
}

void MainWindow::on_viewerDrop(const QObject* source, const QStringList& files) {
    // Files dragged from the thumbnail list are in the list already, so adding them would be
    // wrong.
    if (source == thumb_) return;
    thumb_->addItems(files, true);
}

// ---- opening, closing, deleting ----

// Open and Insert start where the last choice of either ended, at first in the documents folder.
QStringList MainWindow::chooseImagesToOpen(const QString& caption) {
    const QString kind = QStringLiteral("open");
    const QStringList files =
        userPrompts().openFileNames(nullptr, caption, chooserFolder(kind), QString::fromLatin1(kOpenFilter));
    // A cancelled chooser returns no files and leaves the remembered folder alone. The first file
    // is enough, since one choice comes from one folder.
    if (!files.isEmpty()) rememberChooserFolder(kind, QFileInfo(files.first()).absolutePath());
    return files;
}

void MainWindow::on_act_open_triggered() {
    if (isScanning()) return;
    const QStringList files = chooseImagesToOpen(tr("Open images"));
    // The chooser comes before the question about the edited page, so cancelling the chooser asks
    // nothing further. A refusal in forNewFiles discards the chosen files and leaves the list
    // unchanged.
    if (!files.isEmpty() && leaving_.forNewFiles()) thumb_->addItems(files, true);
}

void MainWindow::on_act_insert_triggered() {
    if (isScanning()) return;
    const QStringList files = chooseImagesToOpen(tr("Insert images"));
    if (files.isEmpty() || !leaving_.forNewFiles()) return;
    // Read after forNewFiles, which may have changed the list. With no current item there is no
    // place to insert at, so the files are added as Open does it.
    if (currentIndex() == -1)
        thumb_->addItems(files, true);
    else
        thumb_->insertItems(files, currentIndex(), false, true);
}

// The common gate of closing and deleting. An empty result means "do nothing", whether because of
// a scan under way, an empty selection, or an edit whose question was cancelled or whose save
// failed.
std::vector<int> MainWindow::selectionToLeave() {
    std::vector<int> indexes = selectedIndexes();
    if (isScanning() || indexes.empty()) return {};
    // The shown page among them: its edit is saved or dropped first, or nothing leaves.
    const bool shownLeaves = std::find(indexes.begin(), indexes.end(), currentIndex()) != indexes.end();
    // Asked only if the shown page is itself selected. Closing items 1 and 2 while item 4 is shown
    // leaves the edit on item 4 alone.
    if (shownLeaves && !saveIfModified()) return {};
    return indexes;
}

void MainWindow::on_act_closeFile_triggered() {
    const std::vector<int> indexes = selectionToLeave();
    if (!indexes.empty()) pageCommands().close(indexes, getCachePath());
}

void MainWindow::on_act_deleteFile_triggered() {
    const std::vector<int> indexes = selectionToLeave();
    if (!indexes.empty()) pageCommands().deleteFiles(indexes);
}

// Returns true only when the list has been cleared. The edited page is settled first, then unsaved
// scans are confirmed; a refusal at either point returns false before anything is closed.
bool MainWindow::clearListAfterQuestions() {
    if (itemCount() > 0 && !saveIfModified()) return false;
    // Sized after the save above, so it matches the list as it is now. Three items give the
    // indexes 0, 1 and 2; an empty list gives none.
    std::vector<int> all(static_cast<size_t>(itemCount()));
    std::iota(all.begin(), all.end(), 0);
    if (!pageCommands().confirmClosingUnsavedScans(all, getCachePath())) return false;
    // Forgotten only once both questions are passed, so a cancelled close keeps the path, while a
    // cleared list doesn't hand it on to the pages that follow.
    shown_.setSaveAsPath(QString());
    pageCommands().closeAll();
    return true;
}

void MainWindow::on_act_closeAll_triggered() {
    // The result isn't needed here: a refusal has left the list as it was and nothing follows.
    if (!isScanning()) clearListAfterQuestions();
}

void MainWindow::on_act_sortPages_triggered() {
    // Not while a press or drag on the list is under way.
    if (isScanning() || thumb_->isBusy()) return;
    pageCommands().sort();
}

void MainWindow::on_act_moveTo_triggered() {
    openMoveDialog(false);
}
void MainWindow::on_act_openPageNum_triggered() {
    // Unlike the move command, this one checks for an empty list itself before opening the dialog.
    if (itemCount() > 0) openMoveDialog(true);
}

void MainWindow::on_act_thumbGrid_triggered(bool checked) {
    thumb_->setLayoutType(checked ? ThumbLayoutType::Grid : ThumbLayoutType::Column);
    // The grid gets a dock 300 wide, the single column 200. Qt treats this as a wish and still
    // keeps to the dock's minimum and maximum width.
    resizeDocks({ui_->dockWidget}, {checked ? 300 : 200}, Qt::Horizontal);
}

void MainWindow::on_clearCache() {
    pageCommands().closeCachePages(getCachePath());
}

// ---- stepping through files and pages ----

void MainWindow::stepFile(PageCursor::FileStep step) {
    // The cursor names the item to go to and gives -1 when the step leads nowhere, in which case
    // the current item stays.
    const int target = cursor_.fileStep(step, itemCount());
    // Moves the list's current item and not the shown page directly, so the step goes through the
    // list like a click on a thumbnail.
    if (target != -1) thumb_->setCurrItem(target);
}
void MainWindow::on_act_first_triggered() {
    stepFile(PageCursor::FileStep::First);
}
void MainWindow::on_act_previous_triggered() {
    stepFile(PageCursor::FileStep::Previous);
}
void MainWindow::on_act_next_triggered() {
    stepFile(PageCursor::FileStep::Next);
}
void MainWindow::on_act_last_triggered() {
    stepFile(PageCursor::FileStep::Last);
}

// The page steps show the page they reach, and the window follows the shown page.
void MainWindow::on_act_firstPage_triggered() {
    cursor_.firstPage();
}

void MainWindow::on_act_previousPage_triggered() {
    cursor_.previousPage();
}

void MainWindow::on_act_nextPage_triggered() {
    cursor_.nextPage();
}

void MainWindow::on_act_lastPage_triggered() {
    cursor_.lastPage();
}

// Only a plain number names a page: toInt gives 0 for any other text, including the "1/5" that
// updateUiState writes into the box.
void MainWindow::on_multiPageLineEditFinished() {
    // A page not reached: the box shows the shown page's number again.
    if (!cursor_.goToPage(pageBox_->text().toInt())) updateUiState();
}

// ---- side bar slide ----

void MainWindow::on_m_pbtn_push_clicked() {
    // The slide comes first, so that the flags and the bar's visibility are worked out from the
    // state it leaves.
    sideBarSlide_->slide();
    updateUiState();
}
