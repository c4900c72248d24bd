#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

// What a change of the page list did, for its views and listeners: how many items went in and out,
// whether the order, the current item (its index or the item at it) or the selection changed (what
// counts as a change of the selection each operation says), and what a view needs to follow it: the
// files that came in and went out, a renamed file, files changed on disk, listed items made current
// where they stand and the item to bring into view. Changes in a row add up with +=.
struct PageChange {
    int inserted = 0;
    int removed = 0;
    bool moved = false;
    bool current = false;
    bool selection = false;
    // Files placed: inserted or moved by place(), which leaves the list's content to be laid out again.
    bool placed = false;
    // Every item went (clear()).
    bool cleared = false;
    QStringList added;   // new files, in order
    QStringList gone;    // files of removed items, in the order they went
    QString renamedFrom; // a renamed item's old and new file (null for none)
    QString renamedTo;
    QStringList fileChanged; // listed files whose content changed on disk
    std::vector<int> shown;  // listed items made current where they stand (their index then, in order)
    int visible = -1;        // the item to bring into view (-1 for none)

    PageChange& operator+=(const PageChange& later);
};

// The page list's model: the listed files in order, which are selected, the current item and the
// anchor of range selections (-1 for none). No widgets, no file checks, no questions: the page
// commands (PageCommands.h) decide and ask, the page list widget draws and takes input.
//
// Changes are plain operations that answer what they changed (PageChange); whoever made a change
// announces it once it is complete (announce): the views hear changed() first, then the facts go out
// (countChanged, currentChanged, selectionChanged), each only when it changed.
//
// Threads: the owner's thread makes every change and reads without locking; isListed() may be asked
// from any thread (the thumbnail loader), and every change of the order or of a file name is made
// under the lock it takes.
class PageList : public QObject {
    Q_OBJECT

public:
    explicit PageList(QObject* parent = nullptr);
    ~PageList() override;

    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    bool isValid(int index) const { return index >= 0 && index < count(); }
    // The file of an item; null for a bad index.
    QString fileName(int index) const { return isValid(index) ? items_[size_t(index)].path : QString(); }
    // False for a bad index.
    bool isSelected(int index) const { return isValid(index) && items_[size_t(index)].selected; }
    int indexOf(const QString& fileName) const;
    QStringList fileNames() const;
    std::vector<int> selectedIndexes() const;
    // Any thread: whether the file is listed now.
    bool isListed(const QString& fileName) const;

    int current() const { return current_; }
    int anchor() const { return anchor_; }
    // File of the current item, null without one.
    QString currentFileName() const { return fileName(current_); }
    // The current index changes when it is another.
    PageChange setCurrent(int index);
    void setAnchor(int index) { anchor_ = index; }

    // The selection changes when an item's mark changes.
    PageChange setSelected(int index, bool selected);
    PageChange selectOnly(int index);
    // Selects the items from one index to the other, both included, in either order; no others.
    PageChange selectRange(int from, int to);
    PageChange setAllSelected(bool selected);

    // Places the new files (standard, unlisted or listed, distinct) from pos (0..count) on, selected
    // alone. A new file is inserted; a listed one is moved there when moveListed, else only selected
    // and made current and anchor where it stands (shown). The last item placed (visible, -1 for
    // none) becomes current and anchor when makeCurrent. The current item changes when its index or
    // the item at it is another; the selection when the selected indexes are others.
    PageChange place(const QStringList& files, int pos, bool moveListed, bool makeCurrent);
    // Steps of place: a new selected item at pos (0..count); the item at from moved to to (an index
    // of the list without it). Current and anchor keep their numbers.
    void insert(int pos, const QString& file);
    void move(int from, int to);
    // The listed files, one after the other from pos (counted before the move) on, in the given
    // order; current and anchor follow their items. Files not listed are passed over. The selection
    // changes when the selected indexes are others.
    PageChange moveRun(const QStringList& files, int pos);
    // The listed files taken out and put back as one run at index (of the list without them, at
    // most its end); current and anchor follow their items. Files not listed are passed over. The
    // selection changes as for moveRun.
    PageChange moveBlock(const QStringList& files, int index);
    // Removes the items at the valid, distinct indexes, in the given order (gone: their files in that
    // order). The current item or anchor removed becomes -1; those after a removed item move up. The
    // selection changes when a selected item is removed.
    PageChange remove(const std::vector<int>& indexes);
    // Removes every item, front first, the same way; current and anchor become -1.
    PageChange clear();
    // Deals the items out from both ends: even positions in order, then odd positions backwards (the
    // order of pages scanned as fronts, then backs from the last); current and anchor follow. The
    // selection goes with its items and is not reported.
    PageChange sort();
    // The new file of an item (valid index).
    PageChange rename(int index, const QString& file);
    // The listed file changed on disk (its pictures are made again); nothing for an unlisted one.
    PageChange markFileChanged(const QString& file);

    // Tells a complete change: changed() to the views, then the facts, each only when it changed:
    // the count, then the current item, then the selection.
    void announce(const PageChange& change);

signals:
    void changed(const PageChange& change);
    void countChanged(int count);
    void currentChanged(int index);
    void selectionChanged();

private:
    struct Item {
        QString path;
        bool selected = false;
    };
    // What moveRun and moveBlock report: the order, the current index and the selected indexes.
    PageChange reorderChange(const QStringList& oldPaths, int oldCurrent,
                             const std::vector<int>& oldSelected) const;

    mutable std::mutex lock_; // held while the order or a file name changes, and by isListed
    std::vector<Item> items_;
    int current_ = -1;
    int anchor_ = -1;
};
