/*
 * Puts the folder and disk checks of a scan to the user and turns the answers into results the
 * caller can act on. A passed check shows no box; the question about listed pages is asked at
 * every call, so the caller must first find that pages exist.
 */
#include "ScanChecks.h"

#include <UserPrompts.h>

QString ScanChecks::folderRefusal(ScanFolder kind, const QString& folder) const {
    if (checkScanFolderWritable(folder) == ScanRefusal::None) return QString();
    //: %1 is the folder
    const QString text =
        (kind == ScanFolder::Cache ? tr("cache path folder limit:%1") : tr("aquireinto folder limit:%1"))
            .arg(folder);
    userPrompts().inform(parent_, QMessageBox::Critical, tr("error"), text);
    return text;
}

bool ScanChecks::diskSpaceAccepted(const QString& folder, int64_t minFreeKiB) const {
    if (checkScanDiskSpace(folder, minFreeKiB) == ScanRefusal::None) return true;
    return userPrompts().askYesNo(
        parent_, QMessageBox::Warning, tr("tips"),
        tr("Detected that there is less than 1GB of disk space. Do you want to continue?"), YesEffect::Keeps);
}

ListedPagesChoice ScanChecks::askAboutListedPages() const {
    // The buttons in the order shown; cancel takes Escape, Enter and closing the box.
    static const ListedPagesChoice kButtons[] = {ListedPagesChoice::Clear, ListedPagesChoice::Keep,
                                                 ListedPagesChoice::Cancel};
    // kCancel is the index of Cancel in both kButtons and the list of labels, so the three must
    // keep the same order.
    constexpr int kCancel = 2;
    const int answer = userPrompts().choose(
        parent_, QMessageBox::Question, tr("Question"),
        tr("Already exist images in image list.\nDo you want to clear?"),
        {tr("Clear, then start scan"), tr("Do NOT clear, then start scan"), tr("cancel")}, kCancel, kCancel);
    // Answers 0 and 1 give Clear and Keep; 2, a negative or a larger answer gives Cancel, so an
    // unexpected answer cannot clear the list.
    return answer >= 0 && answer < kCancel ? kButtons[answer] : ListedPagesChoice::Cancel;
}
