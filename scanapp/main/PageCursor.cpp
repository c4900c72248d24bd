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

int PageCursor::fileStep(FileStep step, int count) const {
    if (count <= 0) return -1;
    switch (step) {
    case FileStep::First:
        return index_ != 0 ? 0 : -1;
    case FileStep::Previous:
        if (index_ == -1) return 0;
        return index_ > 0 ? index_ - 1 : -1;
    case FileStep::Next:
        return index_ == -1 || index_ < count - 1 ? index_ + 1 : -1;
    case FileStep::Last:
        return index_ + 1 != count ? count - 1 : -1;
    }
    return -1;
}

bool PageCursor::editedSinglePage(bool imageShown) const {
    return imageShown && modified_ && index_ != -1 && pageCount_ == 1;
}

void PageCursor::fill(UiInputs* in) const {
    in->currIndex = index_;
    in->pageCount = pageCount_;
    in->currPage = page_;
}
