// The main window's page cursor: the page steps, the page box and the enabling rules it feeds.
#include "PageCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

PageCursor fileAt(int index, int pages, int page = 0) {
    PageCursor cursor;
    cursor.setIndex(index);
    cursor.openFile(QStringLiteral("/scans/page.tif"), pages);
    if (page > 0) cursor.goToPage(page + 1);
    return cursor;
}

struct StepRow {
    const char* name;
    PageCursor cursor;
    std::function<bool(PageCursor&)> step;
    bool moves;
    int pageAfter;
};

TEST(PageCursorTable, EveryStepMovesOnlyWithinTheFile) {
    const StepRow rows[] = {
        {"next from the first of three", fileAt(0, 3), &PageCursor::nextPage, true, 1},
        {"next on the last of three", fileAt(0, 3, 2), &PageCursor::nextPage, false, 2},
        {"previous from the middle", fileAt(0, 3, 1), &PageCursor::previousPage, true, 0},
        {"previous on the first", fileAt(0, 3), &PageCursor::previousPage, false, 0},
        {"first from the last", fileAt(0, 3, 2), &PageCursor::firstPage, true, 0},
        {"first on the first", fileAt(0, 3), &PageCursor::firstPage, false, 0},
        {"last from the first", fileAt(0, 3), &PageCursor::lastPage, true, 2},
        {"last on the last", fileAt(0, 3, 2), &PageCursor::lastPage, false, 2},
        {"next in a one-page file", fileAt(4, 1), &PageCursor::nextPage, false, 0},
        {"last in a one-page file", fileAt(4, 1), &PageCursor::lastPage, false, 0},
        {"next in an unreadable file", fileAt(1, 0), &PageCursor::nextPage, false, 0},
        {"last in an unreadable file", fileAt(1, 0), &PageCursor::lastPage, false, 0},
        {"first without a current file", PageCursor(), &PageCursor::firstPage, false, -1},
        {"page box: the third of three", fileAt(0, 3), [](PageCursor& c) { return c.goToPage(3); }, true, 2},
        {"page box: the shown page", fileAt(0, 3, 1), [](PageCursor& c) { return c.goToPage(2); }, true, 1},
        {"page box: page 0", fileAt(0, 3, 1), [](PageCursor& c) { return c.goToPage(0); }, false, 1},
        {"page box: beyond the last", fileAt(0, 3, 1), [](PageCursor& c) { return c.goToPage(4); }, false, 1},
        {"page box: an unreadable file", fileAt(0, 0), [](PageCursor& c) { return c.goToPage(1); }, false, 0},
        {"page box: no current file", PageCursor(), [](PageCursor& c) { return c.goToPage(1); }, false, -1},
    };
    for (const StepRow& row : rows) {
        PageCursor cursor = row.cursor;
        EXPECT_EQ(row.step(cursor), row.moves) << row.name;
        EXPECT_EQ(cursor.page(), row.pageAfter) << row.name;
        EXPECT_EQ(cursor.pageCount(), row.cursor.pageCount()) << row.name;
        EXPECT_EQ(cursor.index(), row.cursor.index()) << row.name;
    }
}

TEST(PageCursorTable, OpeningAndClearingForgetTheChange) {
    PageCursor cursor = fileAt(2, 3, 1);
    cursor.setModified(true);
    cursor.setSaveAsPath(QStringLiteral("/scans/out.jpg"));
    cursor.setIndex(5); // the same file moved in the list
    EXPECT_TRUE(cursor.isModified());
    EXPECT_EQ(cursor.page(), 1);
    cursor.openFile(QStringLiteral("/scans/other.jpg"), 1);
    EXPECT_FALSE(cursor.isModified());
    EXPECT_EQ(cursor.index(), 5);
    EXPECT_EQ(cursor.page(), 0);
    cursor.setModified(true);
    cursor.clear();
    EXPECT_FALSE(cursor.isModified());
    EXPECT_EQ(cursor.index(), -1);
    EXPECT_EQ(cursor.page(), -1);
    EXPECT_EQ(cursor.pageCount(), 0);
    EXPECT_TRUE(cursor.filePath().isEmpty());
    // The save-as name belongs to the list, not to the file shown.
    EXPECT_EQ(cursor.saveAsPath(), QStringLiteral("/scans/out.jpg"));
}

TEST(PageCursorTable, OnlyAChangedSinglePageNeedsSaving) {
    struct Row {
        const char* name;
        PageCursor cursor;
        bool modified, imageShown, expected;
    };
    const Row rows[] = {
        {"changed single page", fileAt(0, 1), true, true, true},
        {"unchanged single page", fileAt(0, 1), false, true, false},
        {"changed page without an image shown", fileAt(0, 1), true, false, false},
        {"changed page of a multi-page file", fileAt(0, 3), true, true, false},
        {"no current file", PageCursor(), true, true, false},
    };
    for (const Row& row : rows) {
        PageCursor cursor = row.cursor;
        cursor.setModified(row.modified);
        EXPECT_EQ(cursor.editedSinglePage(row.imageShown), row.expected) << row.name;
    }
}

// A page command is enabled exactly when it would move the cursor.
TEST(PageCursorTable, EnabledPageCommandsAreTheStepsThatMove) {
    using Step = bool (PageCursor::*)();
    struct Command {
        const char* name;
        bool UiFlags::*flag;
        Step step;
    };
    const Command commands[] = {{"first page", &UiFlags::firstPage, &PageCursor::firstPage},
                                {"previous page", &UiFlags::previousPage, &PageCursor::previousPage},
                                {"next page", &UiFlags::nextPage, &PageCursor::nextPage},
                                {"last page", &UiFlags::lastPage, &PageCursor::lastPage}};
    std::vector<PageCursor> cursors{PageCursor()};
    for (int pages : {0, 1, 2, 5})
        for (int page = 0; page < std::max(pages, 1); ++page)
            cursors.push_back(fileAt(1, pages, page));
    for (const PageCursor& cursor : cursors) {
        UiInputs in;
        in.itemCount = 3;
        in.imageShown = cursor.pageCount() > 0;
        cursor.fill(&in);
        const UiFlags flags = computeUiFlags(in);
        for (const Command& command : commands) {
            PageCursor moved = cursor;
            EXPECT_EQ(flags.*(command.flag), (moved.*(command.step))())
                << command.name << " at page " << cursor.page() << " of " << cursor.pageCount();
        }
        EXPECT_EQ(flags.pageBoxShown, cursor.index() != -1 && cursor.pageCount() >= 2)
            << "page box at page " << cursor.page() << " of " << cursor.pageCount();
    }
}

} // namespace

namespace {

TEST(PageCursorTable, FileStepsNameTheItemToShowOrNone) {
    using Step = PageCursor::FileStep;
    struct Row {
        Step step;
        int current;
        int count;
        int target;
    };
    const Row rows[] = {
        {Step::First, 2, 4, 0},    {Step::First, 0, 4, -1},     {Step::First, -1, 4, 0},
        {Step::Previous, 2, 4, 1}, {Step::Previous, 0, 4, -1},  {Step::Previous, -1, 4, 0},
        {Step::Next, 2, 4, 3},     {Step::Next, 3, 4, -1},      {Step::Next, -1, 4, 0},
        {Step::Last, 1, 4, 3},     {Step::Last, 3, 4, -1},      {Step::Last, -1, 4, 3},
        {Step::First, -1, 0, -1},  {Step::Previous, -1, 0, -1}, {Step::Next, -1, 0, -1},
        {Step::Last, -1, 0, -1},   {Step::Next, 0, 1, -1},      {Step::Last, 0, 1, -1},
    };
    for (const Row& row : rows) {
        PageCursor cursor;
        if (row.current != -1) {
            cursor.setIndex(row.current);
            cursor.openFile(QStringLiteral("/scans/page.tif"), 1);
        }
        EXPECT_EQ(cursor.fileStep(row.step, row.count), row.target)
            << int(row.step) << " from " << row.current << " of " << row.count;
    }
}

} // namespace
