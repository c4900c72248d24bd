// The main window's page cursor on the shown page: the page steps, the page box and the enabling
// rules it feeds, over real files of 0 (unreadable), 1, 3 and 5 pages.
#include "PageCursor.h"

#include "core/ShownPage.h"

#include <VLBase.h>
#include <VLImgFmt.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Where a row starts: the list item shown (-1: none), its file's pages and the page shown.
struct At {
    // With -1 here show() opens nothing, so pages and page keep their zeros and the page is tested
    // as constructed.
    int index = -1;
    int pages = 0;
    // Counted from 0, as ShownPage counts, while the page box in the rows below counts from 1.
    int page = 0;
};

// Files of each page count in one folder, written once.
class PageFiles {
public:
    // Page i is 8 + 2 * i wide, so the three-page file has widths 8, 10 and 12, and a width read
    // back tells which page was loaded.
    PageFiles() {
        for (int pages : {1, 3, 5}) {
            const QString path = fileOf(pages);
            VLImgFmtWriter writer = nullptr;
            EXPECT_EQ(VLImgFmt_OpenImageWriter(path.toUtf8().constData(), 4, &writer), 0);
            for (int i = 0; i < pages; ++i) {
                VLImage page = nullptr;
                EXPECT_EQ(VLBase_CreateImage(8 + 2 * i, 6, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &page),
                          0);
                EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page, nullptr), 0);
                // Each page is freed once it is written, while the one writer stays open until the
                // file has all its pages.
                VLBase_DestroyImage(page);
            }
            EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
        }
        // The file exists but holds plain text, so opening it has to give 0 pages. Its QFile
        // closes at the end of the constructor, which puts the bytes on disk before a test opens
        // the file.
        QFile broken(fileOf(0));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no picture");
    }
    QString fileOf(int pages) const { return folder_.filePath(QStringLiteral("pages%1.tif").arg(pages)); }

    // A shown page at `at`, with its cursor.
    struct Shown {
        ShownPage page;
        // Members are initialised in the order they are declared, so the page has to stay above
        // the cursor that is built on it. A step on the cursor is then seen through `page`.
        PageCursor cursor{page};
    };
    // Gives each caller a page and cursor of its own, so steps made on one leave the next row's
    // start alone. It lives on the heap, so the page keeps its address when the pointer is handed
    // over.
    std::unique_ptr<Shown> show(const At& at) const {
        auto shown = std::make_unique<Shown>();
        if (at.index == -1) return shown;
        shown->page.open(at.index, fileOf(at.pages));
        // Holds for the unreadable file too: its index is set while its page count is 0.
        EXPECT_EQ(shown->page.pageCount(), at.pages);
        // Opening already shows page 0, so a further step is needed just for later pages.
        if (at.page > 0) {
            EXPECT_TRUE(shown->page.showPage(at.page));
        }
        return shown;
    }

private:
    QTemporaryDir folder_;
};

struct StepRow {
    const char* name;
    At at;
    // Takes member functions and lambdas alike, so the plain steps and the page box share one
    // table.
    std::function<bool(PageCursor&)> step;
    bool moves;
    // -1 when no file is current, but 0 for a file that cannot be read.
    int pageAfter;
};

TEST(PageCursorTable, EveryStepMovesOnlyWithinTheFile) {
    const PageFiles files;
    // goToPage takes the number a user types: 3 leads to page 2. In a file of three, 0 and 4 are
    // refused and not moved to the nearest page, and 2 typed on page 1 counts as no move.
    const StepRow rows[] = {
        {"next from the first of three", {0, 3}, &PageCursor::nextPage, true, 1},
        {"next on the last of three", {0, 3, 2}, &PageCursor::nextPage, false, 2},
        {"previous from the middle", {0, 3, 1}, &PageCursor::previousPage, true, 0},
        {"previous on the first", {0, 3}, &PageCursor::previousPage, false, 0},
        {"first from the last", {0, 3, 2}, &PageCursor::firstPage, true, 0},
        {"first on the first", {0, 3}, &PageCursor::firstPage, false, 0},
        {"last from the first", {0, 3}, &PageCursor::lastPage, true, 2},
        {"last on the last", {0, 3, 2}, &PageCursor::lastPage, false, 2},
        {"next in a one-page file", {4, 1}, &PageCursor::nextPage, false, 0},
        {"last in a one-page file", {4, 1}, &PageCursor::lastPage, false, 0},
        {"next in an unreadable file", {1, 0}, &PageCursor::nextPage, false, 0},
        {"last in an unreadable file", {1, 0}, &PageCursor::lastPage, false, 0},
        {"first without a current file", {}, &PageCursor::firstPage, false, -1},
        {"page box: the third of three", {0, 3}, [](PageCursor& c) { return c.goToPage(3); }, true, 2},
        {"page box: the shown page", {0, 3, 1}, [](PageCursor& c) { return c.goToPage(2); }, false, 1},
        {"page box: page 0", {0, 3, 1}, [](PageCursor& c) { return c.goToPage(0); }, false, 1},
        {"page box: beyond the last", {0, 3, 1}, [](PageCursor& c) { return c.goToPage(4); }, false, 1},
        {"page box: an unreadable file", {0, 0}, [](PageCursor& c) { return c.goToPage(1); }, false, 0},
        {"page box: no current file", {}, [](PageCursor& c) { return c.goToPage(1); }, false, -1},
    };
    for (const StepRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto shown = files.show(row.at);
        // Kept to compare handles: the same handle after a refused step shows that the image was
        // not replaced.
        VLImage before = shown->page.image();
        EXPECT_EQ(row.step(shown->cursor), row.moves);
        EXPECT_EQ(shown->page.page(), row.pageAfter);
        EXPECT_EQ(shown->page.pageCount(), row.at.pages);
        EXPECT_EQ(shown->page.index(), row.at.index);
        // A step that moves reads its page: the pages of a file differ in width.
        if (row.moves) {
            VLImageInfo info{};
            ASSERT_EQ(VLBase_GetImageInfo(shown->page.image(), &info), 0);
            EXPECT_EQ(info.width, uint32_t(8 + 2 * row.pageAfter));
        } else {
            EXPECT_EQ(shown->page.image(), before) << "a step that goes nowhere reads nothing";
        }
    }
}

// A step to another page of the file reads it again: an edit of a page of a multi-page file (never
// saved back) does not stay on screen unmarked.
TEST(PageCursorTable, AStepDropsTheEditOfThePageLeft) {
    const PageFiles files;
    const auto shown = files.show({0, 3});
    ASSERT_EQ(shown->page.turn(ShownPage::Turn::Left), 0);
    // Checked before stepping, or the unmodified state at the end would prove nothing.
    ASSERT_TRUE(shown->page.isModified());
    ASSERT_TRUE(shown->cursor.nextPage());
    ASSERT_TRUE(shown->cursor.previousPage());
    EXPECT_FALSE(shown->page.isModified());
    VLImageInfo info{};
    ASSERT_EQ(VLBase_GetImageInfo(shown->page.image(), &info), 0);
    // The page is 8 by 6, so it would be 6 wide had the left turn survived the two steps.
    EXPECT_EQ(info.width, 8u) << "the first page as it is in its file";
}

// A page command is enabled exactly when it would move the cursor.
TEST(PageCursorTable, EnabledPageCommandsAreTheStepsThatMove) {
    const PageFiles files;
    using Step = bool (PageCursor::*)();
    struct Command {
        const char* name;
        // A pointer to the flag, so that one loop can set each flag beside the step it stands for.
        bool UiFlags::*flag;
        Step step;
    };
    const Command commands[] = {{"first page", &UiFlags::firstPage, &PageCursor::firstPage},
                                {"previous page", &UiFlags::previousPage, &PageCursor::previousPage},
                                {"next page", &UiFlags::nextPage, &PageCursor::nextPage},
                                {"last page", &UiFlags::lastPage, &PageCursor::lastPage}};
    std::vector<At> places{At()};
    // An unreadable file has no pages but still one place to stand, hence the max with 1. With the
    // place without a file this makes 1 + 1 + 1 + 3 + 5 = 11 places.
    for (int pages : {0, 1, 3, 5})
        for (int page = 0; page < std::max(pages, 1); ++page)
            places.push_back({1, pages, page});
    for (const At& at : places) {
        UiInputs in;
        in.itemCount = 3;
        in.imageShown = at.pages > 0;
        // The page and cursor made here are gone after this statement; what fill() wrote into `in`
        // is all that the rules get.
        files.show(at)->cursor.fill(&in);
        const UiFlags flags = computeUiFlags(in);
        for (const Command& command : commands) {
            // The step really moves the cursor, so each command starts from a fresh page at the
            // same place.
            const auto moved = files.show(at);
            EXPECT_EQ(flags.*(command.flag), (moved->cursor.*(command.step))())
                << command.name << " at page " << at.page << " of " << at.pages;
        }
        // A single page leaves nothing to choose, so the box needs two pages or more.
        EXPECT_EQ(flags.pageBoxShown, at.index != -1 && at.pages >= 2)
            << "page box at page " << at.page << " of " << at.pages;
    }
}

TEST(PageCursorTable, FileStepsNameTheItemToShowOrNone) {
    const PageFiles files;
    using Step = PageCursor::FileStep;
    struct Row {
        Step step;
        int current;
        int count;
        int target;
    };
    // A target equal to the current item gives -1, as Last from 3 of 4 does. With nothing current,
    // First, Previous and Next lead to item 0 and Last to item 3; an empty list gives -1 for every
    // step.
    const Row rows[] = {
        {Step::First, 2, 4, 0},    {Step::First, 0, 4, -1},     {Step::First, -1, 4, 0},
        {Step::Previous, 2, 4, 1}, {Step::Previous, 0, 4, -1},  {Step::Previous, -1, 4, 0},
        {Step::Next, 2, 4, 3},     {Step::Next, 3, 4, -1},      {Step::Next, -1, 4, 0},
        {Step::Last, 1, 4, 3},     {Step::Last, 3, 4, -1},      {Step::Last, -1, 4, 3},
        {Step::First, -1, 0, -1},  {Step::Previous, -1, 0, -1}, {Step::Next, -1, 0, -1},
        {Step::Last, -1, 0, -1},   {Step::Next, 0, 1, -1},      {Step::Last, 0, 1, -1},
    };
    for (const Row& row : rows) {
        // The current item comes from the shown page's index and the count is passed in, so no
        // list of files is needed. A row with -1 opens no file.
        const auto shown = files.show({row.current, 1});
        EXPECT_EQ(shown->cursor.fileStep(row.step, row.count), row.target)
            << int(row.step) << " from " << row.current << " of " << row.count;
    }
}

} // namespace
