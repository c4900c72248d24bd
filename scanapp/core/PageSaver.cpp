/*
 * Decides from the facts of a page and the reason for saving which kind of save applies, and
 * returns that as a plan without touching a file. A plan that asks for a name is completed by
 * nameChosen() before it is carried out. Two memories link the calls: the parameters of the last
 * chosen name and the document last told of.
 */
#include "PageSaver.h"

bool PageSaver::savable(const ShownPageFacts& page) {
    return page.imageShown && page.index != -1 && page.pageCount == 1;
}

SavePlan PageSaver::plan(const ShownPageFacts& page, const SaveRequest& request) {
    SavePlan plan;
    if (!savable(page)) return plan;
    // Decided before the other kinds: such a page would otherwise reach the last branch and ask
    // for a name during an automatic save.
    if (!page.cachePage && page.document && request.automatic) {
        plan.kind = SavePlan::Kind::NotSaved;
        plan.target = page.file;
        // Compared before the file is remembered, so the first call for a document gives true and
        // a repeat gives false.
        plan.notice = documentToldOf_ != page.file;
        documentToldOf_ = page.file;
        return plan;
    }

    plan.quiet = request.autoSave;
    plan.resetMouseState = request.autoSave && request.pageSwitch;
    if (!page.cachePage && !page.document) {
        plan.kind = SavePlan::Kind::InPlace;
        plan.target = page.file;
    } else if (page.cachePage && request.autoSave) {
        // Auto-save rewrites the page's own cache file, with the parameters of the last chosen name,
        // or with those stored now while no name was chosen yet.
        plan.kind = SavePlan::Kind::OwnFile;
        plan.target = page.file;
        plan.mayReplace = true;
        if (page.saveAsPath.isEmpty()) params_ = readSaveParams();
        plan.params = params_;
    } else {
        plan.kind = SavePlan::Kind::ChosenName;
        plan.asksName = true;
        plan.refusesListed = true;
        const int slash = page.saveAsPath.lastIndexOf(QLatin1Char('/'));
        // A name without a folder, or one directly under the root such as /a.pdf (slash at 0),
        // leaves the folder empty.
        if (slash > 0) plan.dialogFolder = page.saveAsPath.left(slash);
    }
    return plan;
}

SavePlan PageSaver::copyPlan(bool autoSave) {
    SavePlan plan;
    plan.kind = SavePlan::Kind::Copy;
    plan.asksName = true;
    plan.refusesListed = true;
    plan.quiet = autoSave;
    return plan;
}

void PageSaver::nameChosen(SavePlan* plan, const QString& path, bool ocr, bool replaceAgreed) {
    plan->target = path;
    plan->ocr = ocr;
    plan->mayReplace = replaceAgreed;
    plan->params = readSaveParams();
    if (plan->kind == SavePlan::Kind::ChosenName) params_ = plan->params;
}
