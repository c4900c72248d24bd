/*
 * Turns page and file steps into target indexes. The page steps go through moveTo() and change the
 * shown page; fileStep() only computes an index for the caller and changes nothing.
 */
#include "PageCursor.h"

#include "core/ShownPage.h"

bool PageCursor::moveTo(int page) {
    return page != page_.page() && page_.showPage(page);
}

bool PageCursor::firstPage() {
    return moveTo(0);
}

bool PageCursor::previousPage() {
    return page_.page() > 0 && moveTo(page_.page() - 1);
}

bool PageCursor::nextPage() {
    // -1 means no page is shown; without the test the step would go to page 0.
    return page_.page() != -1 && moveTo(page_.page() + 1);
}

bool PageCursor::lastPage() {
    return moveTo(page_.pageCount() - 1);
}

bool PageCursor::goToPage(int number) {
    return moveTo(number - 1);
}

int PageCursor::fileStep(FileStep step, int count) const {
    const int index = page_.index();
    if (count <= 0) return -1;
    switch (step) {
    case FileStep::First:
        return index != 0 ? 0 : -1;
    case FileStep::Previous:
        if (index == -1) return 0;
        return index > 0 ? index - 1 : -1;
    case FileStep::Next:
        return index == -1 || index < count - 1 ? index + 1 : -1;
    case FileStep::Last:
        // Of 5 items, index 4 gives -1 and no current item gives 4.
        return index + 1 != count ? count - 1 : -1;
    }
    return -1;
}

void PageCursor::fill(UiInputs* in) const {
    in->currIndex = page_.index();
    in->pageCount = page_.pageCount();
    in->currPage = page_.page();
}
