// The steps through the listed files and through the shown file's pages, on the shown page
// (core/ShownPage.h), which holds where the window is: the page steps and the page box show another
// page of the file; the file steps name the item the list makes current. Widget-free.
#pragma once

#include "UiState.h"

class ShownPage;

class PageCursor {
public:
    explicit PageCursor(ShownPage& page) : page_(page) {}

    // The page steps of a file with pages; each answers whether another page is shown now (read from
    // the file, unchanged).
    bool firstPage();
    bool previousPage();
    bool nextPage();
    bool lastPage();
    // The page box: page `number` counted from 1.
    bool goToPage(int number);

    // The file steps through a list of count items: the index to make current, or -1 when the step
    // goes nowhere (no items, or already there). Without a current file, previous and next start at
    // the first item.
    enum class FileStep { First, Previous, Next, Last };
    int fileStep(FileStep step, int count) const;

    // The shown page's part of the window's state for the enabling rules.
    void fill(UiInputs* in) const;

private:
    // Shows page `page` unless it is the one shown.
    bool moveTo(int page);

    ShownPage& page_;
};
