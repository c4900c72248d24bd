/*
 * Turns a save plan into a written file and tells the user how it went. saveShown completes the
 * page's facts and saveCopy skips them; both hand a plan to run, which either rewrites the page in
 * place or goes through name, refusal, wait and write in that order. Failures come back as result
 * codes and are worded in reportFailure, while a cancelled recognition travels as an empty
 * optional. The page model is told before the host, so that the host finds the page already marked
 * as saved.
 */
#include "SaveCommands.h"

#include "SaveRules.h"

#include "shared/CachePath.h"
#include "shared/SaveRecord.h"

#include <UserPrompts.h>
#include <vl_image_ptr.h>

#include <QFileInfo>

// The facts are filled in stages because the plan depends on them: the cache test comes first, as
// a cache page needs neither the wait nor the document test. For another file the wait must
// precede isDocumentFile, and a wait that fails ends the save before a plan is made.
bool SaveCommands::saveShown(ShownPage& shown, const SaveRequest& request) {
    ShownPageFacts page = shown.facts();
    if (!PageSaver::savable(page)) return false;
    page.cachePage = isCachePage(page.file, getCachePath());
    if (!page.cachePage) {
        // A file still being recognised is neither looked at nor written before its worker ended.
        if (!host_.waitForRecognition({page.file})) return false;
        page.document = isDocumentFile(page.file);
    }
    return run(shown.image(), saver_.plan(page, request), &shown);
}

bool SaveCommands::saveCopy(VLImage image, bool autoSave) {
    // Any shown page may be copied, a page of a multi-page file too.
    return image && run(image, PageSaver::copyPlan(autoSave), nullptr);
}

// The plan is taken by value because the name dialog's answer is written into it. A null `shown`
// marks a copy: the image is written and reported, but no page or list entry changes.
bool SaveCommands::run(VLImage image, SavePlan plan, ShownPage* shown) {
    using Kind = SavePlan::Kind;
    switch (plan.kind) {
    case Kind::Nothing:
        return false;
    case Kind::NotSaved:
        if (plan.notice)
            host_.showStatus(
                tr("%1 is a document: the edited page is not saved automatically; save it with Save As")
                    .arg(plan.target),
                true);
        return false;
    case Kind::InPlace: {
        const int result = saveImageInPlace(image, plan.target);
        if (result != 0) {
            reportFailure(result, plan.target);
            return false;
        }
        if (plan.resetMouseState) host_.forgetMousePress();
        if (shown) shown->saved(plan.target);
        host_.shownPageWritten(plan.kind, plan.target);
        reportSuccess(plan.quiet);
        return true;
    }
    case Kind::OwnFile:
    case Kind::ChosenName:
    case Kind::Copy:
        break;
    }

    // A cancelled dialog ends the save here, before the mouse state, the page or the disk has been
    // touched. The later steps read plan.target, so the chosen name must be in the plan before
    // them.
    if (plan.asksName) {
        const std::optional<SaveHost::ChosenName> chosen =
            host_.chooseName(plan.kind == Kind::Copy, plan.dialogFolder);
        if (!chosen) return false;
        saver_.nameChosen(&plan, chosen->path, chosen->ocr, chosen->replaceAgreed);
        if (plan.kind == Kind::ChosenName && shown) shown->setSaveAsPath(plan.target);
    }
    if (plan.resetMouseState) host_.forgetMousePress();
    // The refusal comes before the wait, so the user does not sit through a recognition for a
    // target that is turned down anyway.
    if (plan.refusesListed && refuseListedTarget(plan.target)) return false;
    if (!host_.waitForRecognition({plan.target})) return false;
    // Three outcomes are told apart: no value is a cancelled recognition and gets a status line
    // without a box, a nonzero value is a failure code, and 0 is success.
    const std::optional<int> written = write(image, plan);
    if (!written) {
        host_.showStatus(tr("The text recognition was stopped; nothing was written"), false);
        return false;
    }
    const int result = *written;
    if (result != 0) {
        reportFailure(result, plan.target);
        return false;
    }
    if (shown) {
        shown->saved(plan.target);
        host_.shownPageWritten(plan.kind, plan.target);
    }
    reportSuccess(plan.quiet);
    return true;
}

std::optional<int> SaveCommands::write(VLImage image, const SavePlan& plan) {
    if (!plan.ocr) return writeImageAs(image, plan.target, false, plan.params, plan.mayReplace);
    // The worker reads a copy of its own: the viewer's page may change or go while it runs.
    VLImage copy = nullptr;
    // A failed clone is returned as an ordinary failure code, so run reports it like a failed
    // write and not as a cancellation.
    if (const int cloned = VLBase_CloneImage(image, 0, 0, &copy); cloned != 0) return cloned;
    const vl::ImagePtr page(copy);
    //: %1 is the name of the document being written
    const QString text =
        tr("Recognising the text of the page for %1...").arg(QFileInfo(plan.target).fileName());
    // The work captures `page` and `plan` by reference, so the host must not return while its
    // worker still runs; the copied image is released when this function ends.
    return host_.runBehindBusyBox(text, [&](const std::atomic<bool>& stop) {
        return writeImageAs(page.get(), plan.target, true, plan.params, plan.mayReplace, &stop);
    });
}

// An empty list is refused silently; the box appears when pages are listed but none is selected.
bool SaveCommands::exportMayStart(int listed, const std::vector<int>& selected) {
    if (listed == 0) return false;
    if (!selected.empty()) return true;
    userPrompts().inform(host_.boxParent(), QMessageBox::Information, tr("tips"),
                         tr("Please select at least one picture before export"));
    return false;
}

// Indexes outside the list are skipped and repeated ones kept. With three listed files, {2, 7, 0}
// gives the third file and then the first.
QStringList SaveCommands::filesAt(const std::vector<int>& indexes) const {
    const QStringList listed = host_.listedFiles();
    QStringList files;
    for (int index : indexes)
        if (index >= 0 && index < listed.size()) files << listed[index];
    return files;
}

// The comparison is by the exact path string, as the list holds it.
bool SaveCommands::refuseListedTarget(const QString& target) {
    if (!host_.listedFiles().contains(target)) return false;
    userPrompts().inform(host_.boxParent(), QMessageBox::Information, tr("tips"),
                         tr("find savePath in thumbnail"));
    return true;
}

void SaveCommands::reportSuccess(bool quiet) {
    if (!quiet)
        userPrompts().inform(host_.boxParent(), QMessageBox::Information, tr("tips"), tr("save succeed"));
}

void SaveCommands::reportFailure(int result, const QString& file) {
    // A file that is not replaced is named, so that the user knows which one to save elsewhere.
    QString reason = errorText(result);
    // These two codes replace the general text from errorText, which cannot name the file.
    if (result == kNoWritePermission) reason = tr("no write permission for %1").arg(file);
    if (result == kHardLinked)
        reason = tr("%1 has other names (hard links), which would keep the old content").arg(file);
    const QString message = tr("save image doc failed: ") + reason;
    userPrompts().inform(host_.boxParent(), QMessageBox::Critical, tr("tips"), message);
    host_.showStatus(message, true);
}

int writeImageAs(VLImage image, const QString& target, bool ocr, const SaveParams& params, bool mayReplace,
                 const std::atomic<bool>* stop) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    const VLImgFmtSaveInfo record = saveRecordFor(static_cast<int>(info.type), params);
    // The path handed to the lambda may be a temporary file beside the target, so the image must
    // go to `path` and not to `target`. The record is built beforehand from the image's pixel
    // type.
    return writeFileAs(target, mayReplace, [&](const std::string& path) {
        return saveOrOcrImage(image, &record, ocr, path.c_str(), stop);
    });
}
