/*
 * Keeps the page image, an optional preview over it and the changed mark in step, and signals each
 * change to the window. Choosing a page sets file and page number first and then runs load(),
 * which replaces the image and drops preview and mark. Edits swap in a new image or turn it, then
 * mark the page.
 */
#include "ShownPage.h"

#include "PageFile.h"
#include "SaveRules.h"

ShownPageFacts ShownPage::facts() const {
    ShownPageFacts facts;
    facts.file = file_;
    facts.index = index_;
    facts.pageCount = pageCount_;
    facts.imageShown = image_ != nullptr;
    facts.saveAsPath = saveAsPath_;
    return facts;
}

void ShownPage::clear() {
    file_.clear();
    index_ = -1;
    pageCount_ = 0;
    // Set before load(), which with an empty file name reads nothing and leaves image and status
    // text empty.
    page_ = -1;
    load();
}

void ShownPage::open(int index, const QString& path) {
    index_ = index;
    file_ = path;
    pageCount_ = filePageCount(path);
    page_ = 0;
    load();
}

bool ShownPage::showPage(int page) {
    if (index_ == -1 || page < 0 || page >= pageCount_) return false;
    page_ = page;
    load();
    return true;
}

void ShownPage::reload() {
    load();
}

void ShownPage::load() {
    preview_.reset();
    image_.reset();
    int result = VL_OK;
    if (!file_.isEmpty()) image_ = loadFilePage(file_, page_, &result);
    //: %1 is the reason, e.g. "File does not exist"
    statusText_ =
        image_ || file_.isEmpty() ? QString() : tr("The page cannot be shown: %1").arg(errorText(result));
    setModified(false);
    // Told after every read, so that the status line drops what it said of the page before.
    emit statusChanged(statusText_);
    emit imageChanged();
}

bool ShownPage::replace(VLImage image) {
    if (!image_ || !image) return false;
    VLImage copy = nullptr;
    // Copied before anything is dropped: a failed copy leaves page and preview as they were, and
    // the given image may even be the preview itself.
    if (VLBase_CloneImage(image, 0, VLBASE_IMGORIGIN_TOP, &copy) != 0 || !copy) return false;
    preview_.reset();
    image_.reset(copy);
    setModified(true);
    emit imageChanged();
    return true;
}

int ShownPage::turn(Turn turn) {
    if (!image_) return 1;
    if (turn == Turn::Half) {
        // The half turn works in place; a quarter turn builds a new image, which replaces the page
        // only on success.
        const int result = VLBase_ImageRotate180(image_.get(), nullptr);
        if (result != 0) return result;
    } else {
        vl::ImagePtr turned;
        const int result = quarterTurned(image_.get(), turn == Turn::Left, &turned);
        if (result != 0) return result;
        image_ = std::move(turned);
    }
    preview_.reset();
    setModified(true);
    emit imageChanged();
    return 0;
}

void ShownPage::showPreview(VLImage image) {
    VLImage copy = nullptr;
    if (!image || VLBase_CloneImage(image, 0, VLBASE_IMGORIGIN_TOP, &copy) != 0 || !copy) return;
    preview_.reset(copy);
    emit imageChanged();
}

void ShownPage::endPreview(bool keep) {
    if (!preview_) return;
    if (keep && image_) {
        // The preview becomes the page without another copy. When it is not kept, image and mark
        // stay untouched.
        image_ = std::move(preview_);
        setModified(true);
    }
    preview_.reset();
    emit imageChanged();
}

void ShownPage::saved(const QString& file) {
    file_ = file;
    setModified(false);
}

void ShownPage::setModified(bool modified) {
    // Only a real change is signalled, so a second edit of a marked page sends no modifiedChanged.
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}
