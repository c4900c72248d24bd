#include "PageCursor.h"

void PageCursor::clear() {
    filePath_.clear();
    index_ = -1;
    pageCount_ = 0;
    page_ = -1;
    modified_ = false;
}

void PageCursor::openFile(const QString& path, int pageCount) {
    filePath_ = path;
    pageCount_ = pageCount;
    page_ = 0;
    modified_ = false;
}

bool PageCursor::firstPage() {
    if (index_ == -1 || pageCount_ <= 0 || page_ == 0) return false;
    page_ = 0;
    return true;
}

bool PageCursor::previousPage() {
    if (index_ == -1 || pageCount_ <= 0 || page_ <= 0) return false;
    page_ -= 1;
    return true;
}

bool PageCursor::nextPage() {
    if (index_ == -1 || pageCount_ <= 0 || page_ == -1 || page_ >= pageCount_ - 1) return false;
    page_ += 1;
    return true;
}

bool PageCursor::lastPage() {
    if (index_ == -1 || pageCount_ <= 0 || page_ + 1 == pageCount_) return false;
    page_ = pageCount_ - 1;
    return true;
}

bool PageCursor::goToPage(int number) {
    if (index_ == -1 || number < 1 || number > pageCount_) return false;
    page_ = number - 1;
    return true;
}

bool PageCursor::editedSinglePage(bool imageShown) const {
    return imageShown && modified_ && index_ != -1 && pageCount_ == 1;
}

void PageCursor::fill(UiInputs* in) const {
    in->currIndex = index_;
    in->pageCount = pageCount_;
    in->currPage = page_;
}
