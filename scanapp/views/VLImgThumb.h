#pragma once

#include "PageList.h"
#include "PagedWidget.h"
#include "ThumbLayout.h"
#include "ThumbStore.h"

#include <VLBase.h>
#include <Worker.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <array>
#include <memory>
#include <vector>

// The page list widget: square thumbnails of the files of a page list (PageList, owned by the caller
// and outliving the widget) with running numbers and captions, laid out in a row, a column or a
// wrapping grid, with self-drawn scroll bars (PagedWidget). It draws the list and takes input: it
// follows every change the list announces, and announces through the list what the user's clicks
// and keys change. A loader on a worker thread makes the thumbnails (ThumbStore).
// Operations answer 0 done, 1 refused (busy or their own condition), 3 invalid argument.
class VLImgThumb : public PagedWidget {
    Q_OBJECT

public:
    explicit VLImgThumb(PageList& pages, QWidget* parent = nullptr);
    ~VLImgThumb() override;

    PageList& pages() const { return pages_; }
    // Files in this folder are scanned pages not saved yet: their cells get a "*" mark.
    void setCacheFolder(const QString& folder);

    // Adding files goes through the insert command (insertPages, PageCommands.h), which checks the
    // files and asks about listed ones, with this widget as the parent of its questions.
    int addItem(const QString& fileName, bool setCurrent);
    int addItems(const QStringList& fileNames, bool setCurrent);
    int insertItem(const QString& fileName, int pos, bool setCurrent);
    int insertItems(const QStringList& fileNames, int pos, bool askMoveToEnd, bool setCurrent);
    // Take items off the list; the files stay (the delete command removes files).
    int removeItem(int index);
    int removeItems(const std::vector<int>& indexes);
    int removeAllItems();
    int moveItems(const QStringList& fileNames, int pos);
    int moveItemsTo(const QStringList& fileNames, int index);
    int sortItems();
    int renameItem(int index, const QString& newFileName);
    int refreshItem(int index);
    int refreshItemByName(const QString& fileName);
    int setCurrItem(int index);
    int setLayoutType(ThumbLayoutType type);
    void resetMouseState();
    // Ends a press still held on the list as its release would (a Ctrl press toggles the pressed
    // item, a plain one selects it alone), for a question asked during the press, which takes the
    // release; nothing without such a press.
    void finishPendingPress();
    int zoomInItems();
    int zoomOutItems();

    int setItemSize(int size);
    int setItemTextHeight(int height);
    int setDefItemImage(const QImage* image);

    // Read-only views for the owner and tests.
    int itemSize() const;
    ThumbLayoutType layoutType() const { return layoutType_; }
    int currentIndex() const { return pages_.current(); }
    int anchorIndex() const { return pages_.anchor(); }
    int hoverIndex() const { return hoverIndex_; }
    bool isBusy() const override;
    bool layoutValid() const { return content_.valid; }
    ScrollRect contentRect() const { return content_; }
    // Full size and thumbnail size of an item (0 before its thumbnail is made); false for a bad index.
    bool itemImageInfo(int index, int* width, int* height, QSize* thumbnailSize) const;
    int pendingLoadCount() const;
    QStringList pendingLoads() const;
    // For the end of a run of many pages (a scan): once the thumbnails queued by then are made, the
    // loader gives the heap memory that decoding and writing the pages freed back to the system, off
    // this thread. Without it the C heap keeps it for later pages, and what stays grows with every
    // page listed.
    void releaseFreedMemoryWhenLoaded();

    // Geometry and hit test in widget coordinates.
    QPoint itemPos(int index) const;
    int hitTest(const QPoint& point, int* part) const;
    QRect hBarRect() const;
    QRect leftButtonRect() const;
    QRect rightButtonRect() const;
    QRect hSliderRect() const;
    QRect vBarRect() const;
    QRect topButtonRect() const;
    QRect bottomButtonRect() const;
    QRect vSliderRect() const;
    QRect cornerRect() const;
    int itemsPerRow() const;
    int rowCount() const;
    int rowOfItem(int index) const;
    int itemsInRow(int row) const;
    int dropPosition(const QPoint& point, bool* lineShown, QPoint* p1, QPoint* p2) const;

signals:
    // The list's facts, passed on as the list announces them (PageList).
    void currItemChanged(int index);
    void itemDoubleClicked(int index);
    void itemCountChanged(int count);
    void itemSelectingChanged();
    void contextMenuEvent(int index);
    void drop(const QObject* source, QStringList fileNames, int pos);

public slots:
    void on_updateItem();

protected:
    bool holdsContent() const override { return !pages_.isEmpty(); }
    void lookChanged() override { update(); }
    void scrollContent(double dx, double dy) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A mouse press on the list beside its scroll bars, from the press to what ends it.
    struct Press {
        enum class Mode {
            None,    // the mouse's moves only hover
            OnItem,  // left press on the current item: moving far enough drags the selection out
            OnSpace, // left press beside the items: moving far enough starts a rubber band
        };
        Mode mode = Mode::None;
        int button = 0;      // Qt::MouseButton pressed
        int modifiers = 0;   // Qt::KeyboardModifiers at the press
        int index = -1;      // the item under the press
        int shownIndex = -1; // the item drawn pressed
        QPoint pos{-1, -1};
    };

    // The loader's body: takes the queued files one by one, sleeping while the queue is empty.
    void runLoader(const Worker::Control& control);
    void loadOne(const QString& path, const Worker::Control& control);

    void resetInteractionState();
    // Follows a change the list announced: loads, drops and renames thumbnails, lays the items out
    // again and brings the item the change is about into view.
    void followChange(const PageChange& change);
    PageChange releaseSelection(const Press& press);
    void rehitTestCursor();
    void queueAppend(const QString& path);
    void queueToFront(const QString& oldPath, const QString& newPath);
    void queueRemove(const QString& path);
    void relayoutKeepingOffsets();
    void ensureItemVisible(int index);
    void ensureLineVisible(const QPoint& p1, const QPoint& p2);
    void ensureRectVisible(int X, int Y, int R, int Bt);
    void clampContent();
    // The one place where the widget's changes of the list are told: through the list, which the
    // widget follows first (followChange) and which then tells its facts.
    void announce(const PageChange& change);
    int collectListed(const QStringList& fileNames, QStringList* paths) const;
    void remakeScaledDefault();
    int zoomBy(bool in);
    void startDrag();
    int numberSetter(int value, int low, int high, int& field);
    int Lr() const { return thumb_layout::roundAway(content_.left); }
    int Tr() const { return thumb_layout::roundAway(content_.top); }

    PageList& pages_;   // items, selection, current item and anchor
    ThumbStore thumbs_; // the thumbnails by file, under their own lock
    QString cacheFolder_;
    VLLock queueLock_ = nullptr;
    VLLock itemSizeLock_ = nullptr;
    const int gap_ = 10;
    int itemSize_ = 120; // written under the item-size lock
    int captionHeight_ = 20;
    std::unique_ptr<QImage> defaultPicture_;
    std::unique_ptr<QImage> scaledDefaultPicture_;
    ThumbLayoutType layoutType_ = ThumbLayoutType::Grid;
    bool mouseInside_ = false;
    int hoverIndex_ = -1;
    Worker loader_; // makes the thumbnails of the queued files; woken when files are queued
    std::atomic<bool> releaseWhenLoaded_{false}; // releaseFreedMemoryWhenLoaded() was asked
    QStringList loadQueue_;                      // under the queue lock
    int hoverPart_ = kNoPart;
    Press press_; // ended by assigning a fresh record
    bool dragOver_ = false;
    bool dropLineShown_ = false;
    QPoint dropLine1_;
    QPoint dropLine2_;
    int insertPos_ = -1;
    bool rubberBandActive_ = false;
    bool rubberBandShown_ = false;
    QPoint rubberBandAnchor_;
    QRect rubberBand_; // content coordinates
};
