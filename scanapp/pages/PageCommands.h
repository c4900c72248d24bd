#pragma once

#include "PageList.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// The page commands on a page list: they check what they are given, ask the user through the prompt
// seam (userPrompts(), qtshared) with promptParent as the parent of the boxes, delete files where
// that is the command, change the list and announce the change. No widgets of their own: the window
// and the page list widget call them and show the result.
// Commands that answer a number answer 0 done, 1 refused, 3 invalid argument, as the widget's
// operations do.
class PageCommands {
    Q_DECLARE_TR_FUNCTIONS(PageCommands)

public:
    PageCommands(PageList& pages, QWidget* promptParent) : pages_(pages), parent_(promptParent) {}

    // Inserts image files from pos (0..count) on, as the user's Open, Insert and drop do: files that
    // are not readable image files, folders and repeats are passed over (only such files: a message,
    // 3). A file already listed is only made current where it stands when inserted next to itself;
    // else the user is asked whether to move it (to the end with askMoveToEnd, else to pos). The
    // last file placed becomes current when setCurrent. 1 when the list went away during a question.
    int insert(const QStringList& fileNames, int pos, bool askMoveToEnd, bool setCurrent);

    // Before listed items leave the list: scanned pages among them that were never saved (files in
    // cacheFolder) exist only there, and the cache loses this run's scans when the program ends. The
    // user is asked first, with how many (No the default); true when none is among them or the user
    // agreed.
    bool confirmClosingUnsavedScans(const std::vector<int>& indexes, const QString& cacheFolder);
    // Close: the items leave the list after that question; their files stay. False when refused.
    bool close(const std::vector<int>& indexes, const QString& cacheFolder);
    // Close all, after confirmClosingUnsavedScans for every item: the list is emptied; files stay.
    void closeAll();
    // The items of files in the cache folder leave the list (the cache was cleared).
    void closeCachePages(const QString& cacheFolder);

    // Delete: asks (No the default), then deletes the items' files from the disk and takes their
    // items off the list. False when the user said No.
    bool deleteFiles(const std::vector<int>& indexes);
    // Deletes without asking. A file already gone leaves the list as a deleted one does; a file that
    // stays on the disk keeps its item, and one message names each such file with its reason.
    void deleteListedFiles(const std::vector<int>& indexes);

    // Move: the listed files (others passed over) one after the other from pos (0..count) on, as a
    // drop inside the list does. 3 for a bad position or no listed file.
    int move(const QStringList& fileNames, int pos);
    // Move to: the listed files taken out and put back as one run at index (a valid index), as the
    // move dialog does. 3 for a bad index or no listed file.
    int moveTo(const QStringList& fileNames, int index);
    // Sort: fronts, then backs from the last (PageList::sort).
    void sort();

    // Carries out on the list a several-file rotation's result: the file was turned on disk, so its
    // pictures are made again. True when it is the current item's file (to be shown again).
    bool fileRotated(const QString& file);

private:
    // The listed files among the names (standardised), each once, in the given order.
    QStringList listedOf(const QStringList& fileNames) const;

    PageList& pages_;
    QWidget* parent_;
};

// The insert command, for callers without a command object (the page list widget's adding).
int insertPages(PageList& pages, QWidget* promptParent, const QStringList& fileNames, int pos,
                bool askMoveToEnd, bool setCurrent);
