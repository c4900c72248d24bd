// The page commands: insert, close, close all, delete, move, sort, and a rotation's result.
#include "PageCommands.h"

#include "core/SaveRules.h"
#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"

#include <UserPrompts.h>
#include <VLImgFmt.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <set>
#include <unistd.h>

namespace {

// Two cases count as no image: a non-zero answer from the call, and a type still 0 after it.
// Starting type at 0 lets the second test catch a call that succeeds without setting it.
bool hasImageType(const QString& path) {
    uint32_t type = 0;
    if (VLImgFmt_GetImgFmtTypeFromFileName(path.toLocal8Bit().constData(), &type) != 0) return false;
    return type != 0;
}

} // namespace

int insertPages(PageList& pages, QWidget* promptParent, const QStringList& fileNames, int pos,
                bool askMoveToEnd, bool setCurrent) {
    return PageCommands(pages, promptParent).insert(fileNames, pos, askMoveToEnd, setCurrent);
}

// ---- insert ----

int PageCommands::insert(const QStringList& fileNames, int pos, bool askMoveToEnd, bool setCurrent) {
    // pos is a gap between items, not an item, so count() is allowed and means behind the last
    // one.
    if (pos < 0 || pos > pages_.count()) return 3;

    QStringList accepted;
    std::set<QString> seen;
    bool anyListed = false;
    for (const QString& name : fileNames) {
        // The list and the set compare paths by exact equality, so only the standardised name may
        // be used from here on. The image test comes last and is made only for an existing file
        // not yet accepted.
        const QString path = standardiseFileName(name);
        if (path.isEmpty() || !QFileInfo(path).isFile() || seen.count(path) || !hasImageType(path)) continue;
        seen.insert(path);
        accepted.append(path);
        if (pages_.indexOf(path) >= 0) anyListed = true;
    }
    // An empty request is refused without a message; the box is for names that were given and all
    // failed the tests above.
    if (accepted.isEmpty()) {
        if (!fileNames.isEmpty())
            userPrompts().inform(parent_, QMessageBox::Information, tr("tips"),
                                 tr("unsupported file format"));
        return 3;
    }

    // A box runs an event loop, in which the list may be deleted (a queued deletion): it is not
    // touched again then.
    const QPointer<PageList> alive(&pages_);
    const auto askToMove = [this](const QString& text) {
        return userPrompts().askYesNo(parent_, QMessageBox::Question, tr("Question"), text, YesEffect::Keeps);
    };
    bool move = false;
    if (anyListed) {
        if (accepted.size() == 1) {
            const int listedAt = pages_.indexOf(accepted.front());
            // The gaps before and behind the item both leave it where it is: for an item at 2, pos
            // 2 and pos 3 each end at 2. So move stays false, and place() only selects the item
            // and makes it current.
            if (pos == listedAt || pos == listedAt + 1) {
                userPrompts().inform(parent_, QMessageBox::Information, tr("tips"),
                                     tr("file have been loaded"));
            } else {
                move = askToMove(askMoveToEnd ? tr("file have been loaded, do you want to move to end?")
                                              : tr("file have been loaded, do you want to move to "
                                                   "specified location?"));
            }
        } else {
            // One answer covers every listed file of the request. After a No the new files are
            // still inserted at pos, while the listed ones are only selected where they stand.
            move = askToMove(askMoveToEnd ? tr("some files have been loaded, do you want to move to end?")
                                          : tr("some files have been loaded, do you want to move to "
                                               "specified location?"));
        }
    }
    if (!alive) return 1;
    // The message boxes ran an event loop: the list may have changed meanwhile.
    pos = std::min(pos, pages_.count());
    // place() looks each path up again, so it works on the list as it is now: a file that was
    // listed before the box and has left since is inserted as a new one.
    pages_.announce(pages_.place(accepted, pos, move, setCurrent));
    return 0;
}

// ---- close ----

bool PageCommands::confirmClosingUnsavedScans(const std::vector<int>& indexes, const QString& cacheFolder) {
    const auto unsaved = std::count_if(indexes.begin(), indexes.end(), [&](int index) {
        return isCachePage(pages_.fileName(index), cacheFolder);
    });
    // With nothing unsaved no box appears, so callers can ask this for any set of items.
    if (unsaved == 0) return true;
    //: %1 is the number of scanned pages closed without having been saved
    return userPrompts().askYesNo(parent_, QMessageBox::Question, tr("Question"),
                                  tr("Scanned pages not saved: %1.\nOnce closed, they are deleted when the "
                                     "program ends. Close them?")
                                      .arg(unsaved),
                                  YesEffect::Destroys);
}

// False stands for an empty set of indexes as well as for a No.
bool PageCommands::close(const std::vector<int>& indexes, const QString& cacheFolder) {
    if (indexes.empty() || !confirmClosingUnsavedScans(indexes, cacheFolder)) return false;
    pages_.announce(pages_.remove(indexes));
    return true;
}

void PageCommands::closeAll() {
    // clear() reports cleared even for an empty list, and announce() emits changed() for whatever
    // it is given, so views would be told of a change that did not happen.
    if (pages_.isEmpty()) return;
    pages_.announce(pages_.clear());
}

void PageCommands::closeCachePages(const QString& cacheFolder) {
    // The indexes are gathered first and removed in one call. Removing inside the loop would shift
    // the items behind and make i skip one; remove() does that correction itself.
    std::vector<int> indexes;
    for (int i = 0, n = pages_.count(); i < n; ++i)
        if (isCachePage(pages_.fileName(i), cacheFolder)) indexes.push_back(i);
    if (!indexes.empty()) pages_.announce(pages_.remove(indexes));
}

// ---- delete ----

bool PageCommands::deleteFiles(const std::vector<int>& indexes) {
    if (indexes.empty()) return false;
    if (!userPrompts().askYesNo(parent_, QMessageBox::Question, tr("tips"),
                                tr("Are you sure to delete selected file?"), YesEffect::Destroys))
        return false;
    deleteListedFiles(indexes);
    return true;
}

void PageCommands::deleteListedFiles(const std::vector<int>& indexes) {
    std::vector<int> deleted;
    QStringList kept;
    // The list is left alone during this loop, so the indexes keep naming the same items until all
    // files have been tried.
    for (int index : indexes) {
        const QString path = pages_.fileName(index);
        // A file already gone (or listed twice) leaves the list as a deleted one does.
        if (::unlink(toLocal8BitString(path).c_str()) == 0 || errno == ENOENT) {
            deleted.push_back(index);
            continue;
        }
        // errno is copied at once, because the string and translation calls below may overwrite
        // it.
        const int error = errno;
        QString reason;
        // unlink() takes a name out of a folder, so EACCES is about access to folders and not the
        // file's own mode, hence the separate texts.
        if (error == EPERM)
            reason = tr("the file is protected against deletion");
        else if (error == EACCES)
            reason = tr("the folder does not allow deleting its files");
        else if (error == EROFS)
            reason = tr("the disk is read-only");
        else if (error == EBUSY)
            reason = tr("the file is in use");
        else
            reason = errorText(resultOfErrno(error));
        // Both values go into one arg() call, which replaces in a single pass. With chained calls,
        // a path containing "%2" would have the reason put into its name.
        kept << tr("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    }
    // Announced before the box below, whose event loop would otherwise show items for files
    // already deleted. kept holds texts, not indexes, so the removal does not disturb it.
    if (!deleted.empty()) pages_.announce(pages_.remove(deleted));
    if (kept.isEmpty()) return;
    // A box of a few lines stays on the screen; the files not deleted stay listed anyway.
    constexpr int kNamedFiles = 10;
    QString message = tr("These files could not be deleted and stay in the list:");
    for (int i = 0; i < kept.size() && i < kNamedFiles; ++i)
        message += QLatin1Char('\n') + kept.at(i);
    // With 13 failures, ten are named and the last line says 3 more.
    if (kept.size() > kNamedFiles)
        message += QLatin1Char('\n') + tr("and %1 more").arg(kept.size() - kNamedFiles);
    userPrompts().inform(parent_, QMessageBox::Warning, tr("tips"), message);
}

// ---- move and sort ----

QStringList PageCommands::listedOf(const QStringList& fileNames) const {
    QStringList paths;
    for (const QString& name : fileNames) {
        const QString path = standardiseFileName(name);
        // A repeat would change the order: moveRun() given a, b, a would carry a behind b. Keeping
        // the first mention avoids that.
        if (pages_.indexOf(path) >= 0 && !paths.contains(path)) paths.append(path);
    }
    return paths;
}

int PageCommands::move(const QStringList& fileNames, int pos) {
    // pos counts the gaps of the list with the moved files still in it, so count() is valid here,
    // unlike in moveTo().
    if (pos < 0 || pos > pages_.count()) return 3;
    const QStringList paths = listedOf(fileNames);
    if (paths.isEmpty()) return 3;
    pages_.announce(pages_.moveRun(paths, pos));
    return 0;
}

int PageCommands::moveTo(const QStringList& fileNames, int index) {
    // index is a place in the finished list, so it must be that of an existing item. If the block
    // does not fit from there, moveBlock() puts it at the end.
    if (index < 0 || index >= pages_.count()) return 3;
    const QStringList paths = listedOf(fileNames);
    if (paths.isEmpty()) return 3;
    pages_.announce(pages_.moveBlock(paths, index));
    return 0;
}

void PageCommands::sort() {
    pages_.announce(pages_.sort());
}

// ---- several-file rotation ----

bool PageCommands::fileRotated(const QString& file) {
    const QString path = standardiseFileName(file);
    pages_.announce(pages_.markFileChanged(path));
    // Without a current item currentFileName() is null, and Qt treats a null string as equal to an
    // empty one. The isEmpty() test keeps an empty path from passing as the current file.
    return !path.isEmpty() && path == pages_.currentFileName();
}
