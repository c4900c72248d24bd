// Editing operations of the page list: insertion, removal, moving, sorting, renaming, look setters.
#include "FakeUserPrompts.h"
#include "PageCommands.h"
#include "ThumbTestSupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ThumbOperationsTest : public testing::Test {
protected:
    // The fixed widget size decides how many items fit in a row and whether a scroll bar is
    // needed, which the grid test at the end relies on.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list.resize(400, 300);
    }

    // Returns the paths in list order, so pages[i] is the file that stood at index i before the
    // test changed anything. The check is EXPECT because gtest's ASSERT macros need a function
    // returning void.
    QStringList fill(int count) {
        const QStringList pages = writePages(dir, count);
        EXPECT_EQ(list.addItems(pages, false), 0);
        return pages;
    }

    FakeUserPrompts prompts; // installed before the list, removed after it
    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
};

TEST_F(ThumbOperationsTest, TheListAnswersPlainlyForBadIndexes) {
    fill(2);
    // With two items, index 2 is the first one past the end, so it tests the upper bound exactly,
    // as -1 does the lower.
    EXPECT_TRUE(pageList.fileName(-1).isNull());
    EXPECT_TRUE(pageList.fileName(2).isNull());
    EXPECT_FALSE(pageList.isSelected(2));
    EXPECT_EQ(pageList.count(), 2);
    int width = 0;
    int height = 0;
    QSize size;
    EXPECT_FALSE(list.itemImageInfo(2, &width, &height, &size));
}

TEST_F(ThumbOperationsTest, InsertedItemsStandTogetherSelectedAndCurrent) {
    const QStringList old = fill(5);
    QStringList added{writePage(dir, "a.png"), writePage(dir, "b.png"), writePage(dir, "c.png")};
    // The spies are made after the list is filled, so they count the signals of the insertion
    // alone.
    QSignalSpy countSpy(&list, &VLImgThumb::itemCountChanged);
    QSignalSpy currentSpy(&list, &VLImgThumb::currItemChanged);
    // Three files go in front of five. The last of them, index 2, becomes current, and the count
    // signal comes once with 8 rather than once per file.
    EXPECT_EQ(list.insertItems(added, 0, false, true), 0);
    EXPECT_EQ(listPaths(list), added + old);
    EXPECT_EQ(selectedOf(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.currentIndex(), 2);
    ASSERT_EQ(countSpy.size(), 1);
    EXPECT_EQ(countSpy.at(0).at(0).toInt(), 8);
    ASSERT_EQ(currentSpy.size(), 1);
    EXPECT_EQ(currentSpy.at(0).at(0).toInt(), 2);
}

TEST_F(ThumbOperationsTest, InsertionSkipsRepeatsFoldersMissingAndUnknownFiles) {
    const QString page = writePage(dir, "page.png");
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Of the five names one survives. The repeat, the folder, the missing file and the text file
    // are dropped, and the call still answers 0 because something was left to insert.
    const QStringList names{page, page, dir.path(), dir.filePath("missing.png"), text.fileName()};
    EXPECT_EQ(list.addItems(names, false), 0);
    EXPECT_EQ(listPaths(list), QStringList{page});
}

TEST_F(ThumbOperationsTest, InsertionRefusesBadPositionAndEmptyListSilently) {
    fill(2);
    // Position 3 lies past the end of a list of two. Both refusals are plain wrong arguments and
    // answer 3 without a message or a question.
    EXPECT_EQ(list.insertItems(QStringList{writePage(dir, "x.png")}, 3, false, false), 3);
    EXPECT_EQ(list.insertItems(QStringList{}, 0, false, false), 3);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(ThumbOperationsTest, OnlyUnsupportedFilesShowMessageAndAnswerInvalid) {
    // The names are not empty here, but none is left after the check. The answer is 3 as for an
    // empty list, only this time the user is told.
    EXPECT_EQ(list.addItems(QStringList{dir.filePath("missing.png")}, false), 3);
    EXPECT_EQ(prompts.shownTexts(), QStringList{"unsupported file format"});
    EXPECT_EQ(prompts.shown.at(0).title, QStringLiteral("tips"));
}

TEST_F(ThumbOperationsTest, ListedFileAtItsPlaceIsNotMovedButBecomesCurrent) {
    const QStringList pages = fill(4);
    // Putting item 2 in front of position 3 would leave it where it is, so there is nothing to
    // ask. The user gets a message, and the item becomes the selection, the current one and the
    // anchor.
    EXPECT_EQ(list.insertItem(pages[2], 3, false), 0);
    EXPECT_EQ(prompts.shownTexts(), QStringList{"file have been loaded"});
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(listPaths(list), pages);
    EXPECT_EQ(selectedOf(list), std::vector<int>{2});
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(list.anchorIndex(), 2);
}

struct MoveAnswerCase {
    const char* name;
    bool yes;
    bool moved;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ListedFileMoveQuestion : public ThumbOperationsTest,
                               public testing::WithParamInterface<MoveAnswerCase> {};

TEST_P(ListedFileMoveQuestion, MovesOnlyOnYes) {
    const QStringList pages = fill(4);
    // The answer has to be set beforehand, because the question is put and answered inside
    // addItem.
    prompts.answerYes = GetParam().yes;
    EXPECT_EQ(list.addItem(pages[0], false), 0);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              QStringLiteral("file have been loaded, do you want to move to end?"));
    EXPECT_EQ(prompts.questions[0].title, QStringLiteral("Question"));
    const QStringList expected =
        GetParam().moved ? QStringList{pages[1], pages[2], pages[3], pages[0]} : pages;
    EXPECT_EQ(listPaths(list), expected);
    // The listed file ends up selected either way, at the end after a yes and at its old place
    // after a no. The call answers 0 in both cases.
    EXPECT_EQ(selectedOf(list), std::vector<int>{GetParam().moved ? 3 : 0});
}

INSTANTIATE_TEST_SUITE_P(Answers, ListedFileMoveQuestion,
                         testing::Values(MoveAnswerCase{"Yes", true, true},
                                         MoveAnswerCase{"No", false, false}),
                         [](const testing::TestParamInfo<MoveAnswerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ThumbOperationsTest, RemoveDropsRepeatsAndRejectsBadIndexWhole) {
    const QStringList pages = fill(5);
    // One bad index rejects the whole call, so item 1 stays although its index is good.
    EXPECT_EQ(list.removeItems({1, 7}), 3);
    EXPECT_EQ(listPaths(list), pages);
    EXPECT_EQ(list.removeItems({}), 3);
    // The indexes refer to the list as it was before the call, in any order and with repeats
    // dropped. This takes out the old items 1 and 3, once each.
    EXPECT_EQ(list.removeItems({3, 1, 3}), 0);
    EXPECT_EQ(listPaths(list), (QStringList{pages[0], pages[2], pages[4]}));
    EXPECT_TRUE(QFile::exists(pages[1]));
}

// The widget only takes items off; deleting files is the delete command's (PageCommands), which the
// widget follows like any change of its list.
TEST_F(ThumbOperationsTest, RemovingKeepsFilesAndTheDeleteCommandDeletesThem) {
    const QStringList pages = fill(3);
    EXPECT_EQ(list.removeItem(1), 0);
    EXPECT_TRUE(QFile::exists(pages[1]));
    // Item 1 has already gone, so indexes 0 and 1 now mean the first and third files. The command
    // works on the page list, and the widget is checked afterwards to have followed: it is empty
    // and has no valid layout.
    PageCommands(pageList, &list).deleteListedFiles({0, 1});
    EXPECT_FALSE(QFile::exists(pages[0]));
    EXPECT_FALSE(QFile::exists(pages[2]));
    EXPECT_TRUE(listPaths(list).isEmpty());
    EXPECT_FALSE(list.layoutValid());
}

// currentAfter is the expected current index when item 2 of five was current, with -1 for none.
struct RemoveCurrentCase {
    const char* name;
    int removed;
    int currentAfter;
};

class RemoveAroundCurrent : public ThumbOperationsTest,
                            public testing::WithParamInterface<RemoveCurrentCase> {};

TEST_P(RemoveAroundCurrent, CurrentFollowsItsItem) {
    // Removing the current item leaves none, removing one in front moves the index from 2 to 1,
    // and removing one behind leaves it at 2.
    fill(5);
    ASSERT_EQ(list.setCurrItem(2), 0);
    QSignalSpy currentSpy(&list, &VLImgThumb::currItemChanged);
    QSignalSpy countSpy(&list, &VLImgThumb::itemCountChanged);
    EXPECT_EQ(list.removeItem(GetParam().removed), 0);
    EXPECT_EQ(list.currentIndex(), GetParam().currentAfter);
    ASSERT_EQ(countSpy.size(), 1);
    EXPECT_EQ(countSpy.at(0).at(0).toInt(), 4);
    // The current index was 2 to begin with, so a 2 afterwards means nothing changed and no signal
    // may come. The other cases get exactly one signal with the new index.
    if (GetParam().currentAfter == 2) {
        EXPECT_TRUE(currentSpy.isEmpty());
    } else {
        ASSERT_EQ(currentSpy.size(), 1);
        EXPECT_EQ(currentSpy.at(0).at(0).toInt(), GetParam().currentAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, RemoveAroundCurrent,
                         testing::Values(RemoveCurrentCase{"TheCurrent", 2, -1},
                                         RemoveCurrentCase{"InFront", 0, 1},
                                         RemoveCurrentCase{"Behind", 4, 2}),
                         [](const testing::TestParamInfo<RemoveCurrentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ThumbOperationsTest, RemoveAllOnEmptyListEmitsNothing) {
    QSignalSpy countSpy(&list, &VLImgThumb::itemCountChanged);
    // Clearing an empty list counts as done and answers 0, whereas removeItems with no indexes
    // answers 3.
    EXPECT_EQ(list.removeAllItems(), 0);
    EXPECT_TRUE(countSpy.isEmpty());
}

TEST_F(ThumbOperationsTest, RemoveAllClearsLayoutAndCurrent) {
    fill(3);
    list.setCurrItem(1);
    QSignalSpy currentSpy(&list, &VLImgThumb::currItemChanged);
    EXPECT_EQ(list.removeAllItems(), 0);
    EXPECT_FALSE(list.layoutValid());
    EXPECT_EQ(list.currentIndex(), -1);
    ASSERT_EQ(currentSpy.size(), 1);
    EXPECT_EQ(currentSpy.at(0).at(0).toInt(), -1);
}

// order lists the old indexes in the sequence expected after sorting.
struct SortCase {
    const char* name;
    int count;
    std::vector<int> order;
};

class SortItems : public ThumbOperationsTest, public testing::WithParamInterface<SortCase> {};

// Items at even indexes come first in rising order, then the odd ones falling: six items become 0,
// 2, 4, 5, 3, 1.
TEST_P(SortItems, InterleavesEvenAndReversedOdd) {
    const QStringList pages = fill(GetParam().count);
    list.setCurrItem(1);
    EXPECT_EQ(list.sortItems(), 0);
    QStringList expected;
    for (int i : GetParam().order)
        expected.append(pages[i]);
    EXPECT_EQ(listPaths(list), expected);
    // Being current belongs to the file and not to the index: the page that was at 1 is now last
    // and still current.
    EXPECT_EQ(pageList.currentFileName(), pages[1]);
}

INSTANTIATE_TEST_SUITE_P(Counts, SortItems,
                         testing::Values(SortCase{"Five", 5, {0, 2, 4, 3, 1}},
                                         SortCase{"Six", 6, {0, 2, 4, 5, 3, 1}}),
                         [](const testing::TestParamInfo<SortCase>& info) {
                             return std::string(info.param.name);
                         });

// moved holds old indexes in the order in which they are handed over, which is also the order they
// must have afterwards.
struct MoveCase {
    const char* name;
    bool toIndex; // moveItemsTo instead of moveItems
    std::vector<int> moved;
    int target;
    std::vector<int> order;
};

class MoveItems : public ThumbOperationsTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveItems, PlacesItemsInGivenOrder) {
    const QStringList pages = fill(6);
    QStringList names;
    for (int i : GetParam().moved)
        names.append(pages[i]);
    // The target of moveItems is a position in the old list: moving 1 and 3 to 5 puts them in
    // front of old item 5, at new indexes 3 and 4. For moveItemsTo, the two items moved to 5 leave
    // only four others, so they land at the end, behind old item 5.
    const int result = GetParam().toIndex ? list.moveItemsTo(names, GetParam().target)
                                          : list.moveItems(names, GetParam().target);
    EXPECT_EQ(result, 0);
    QStringList expected;
    for (int i : GetParam().order)
        expected.append(pages[i]);
    EXPECT_EQ(listPaths(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveItems,
                         testing::Values(MoveCase{"BeforeLast", false, {1, 3}, 5, {0, 2, 4, 1, 3, 5}},
                                         MoveCase{"ToFront", true, {4, 1}, 0, {4, 1, 0, 2, 3, 5}},
                                         MoveCase{"PastRemaining", true, {4, 1}, 5, {0, 2, 3, 5, 4, 1}}),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ThumbOperationsTest, MoveRefusesUnlistedNamesAndBadPositions) {
    const QStringList pages = fill(3);
    EXPECT_EQ(list.moveItems(QStringList{dir.filePath("other.png")}, 0), 3);
    // moveItems takes the count itself as the end, so with three items 4 is the first bad
    // position. moveItemsTo already refuses 3, the count.
    EXPECT_EQ(list.moveItems(QStringList{pages[0]}, 4), 3);
    EXPECT_EQ(list.moveItemsTo(QStringList{pages[0]}, 3), 3);
    EXPECT_EQ(listPaths(list), pages);
}

TEST_F(ThumbOperationsTest, MoveKeepsCurrentFile) {
    const QStringList pages = fill(4);
    list.setCurrItem(0);
    // With four items, target 4 means behind the last. The moved file was current and stays so at
    // its new index 3.
    EXPECT_EQ(list.moveItems(QStringList{pages[0]}, 4), 0);
    EXPECT_EQ(list.currentIndex(), 3);
}

TEST_F(ThumbOperationsTest, RenameChecksNewName) {
    const QStringList pages = fill(2);
    // A bad new name answers 1, whether it is the item's own, that of another listed item or a
    // file that does not exist. A bad index answers 3, shown below with an existing file so that
    // the index alone can be the cause.
    EXPECT_EQ(list.renameItem(0, pages[0]), 1);
    EXPECT_EQ(list.renameItem(0, pages[1]), 1);
    EXPECT_EQ(list.renameItem(0, dir.filePath("missing.png")), 1);
    EXPECT_EQ(list.renameItem(2, writePage(dir, "n.png")), 3);
    const QString renamed = writePage(dir, "renamed.png");
    EXPECT_EQ(list.renameItem(0, renamed), 0);
    EXPECT_EQ(listPaths(list), (QStringList{renamed, pages[1]}));
}

TEST_F(ThumbOperationsTest, RefreshChecksIndexAndName) {
    const QStringList pages = fill(2);
    EXPECT_EQ(list.refreshItem(2), 3);
    EXPECT_EQ(list.refreshItemByName(QString()), 3);
    EXPECT_EQ(list.refreshItemByName(dir.filePath("missing.png")), 3);
    EXPECT_EQ(list.refreshItemByName(pages[1]), 0);
}

TEST_F(ThumbOperationsTest, SetCurrItemSelectsOnlyIt) {
    fill(4);
    QSignalSpy selectSpy(&list, &VLImgThumb::itemSelectingChanged);
    EXPECT_EQ(list.setCurrItem(4), 3);
    EXPECT_EQ(list.setCurrItem(1), 0);
    EXPECT_EQ(selectedOf(list), std::vector<int>{1});
    EXPECT_EQ(list.anchorIndex(), 1);
    // The refused index and the accepted one together give a single signal.
    EXPECT_EQ(selectSpy.size(), 1);
}

TEST_F(ThumbOperationsTest, NumberSettersCheckRangeBeforeItems) {
    EXPECT_EQ(list.setItemTextHeight(0), 0);
    EXPECT_EQ(list.setScrollSize(21), 3);
    EXPECT_EQ(list.setMinScrollSliderLength(7), 3);
    fill(1);
    // With an item listed, 61 is within the range but refused with 1, while 59 answers 3. The
    // range is therefore checked first, and either way the size stays 120.
    EXPECT_EQ(list.setItemSize(61), 1);
    EXPECT_EQ(list.setItemSize(59), 3);
    EXPECT_EQ(list.itemSize(), 120);
}

TEST_F(ThumbOperationsTest, PictureSettersKeepPictureOnNullCopy) {
    QImage picture(20, 20, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before use.
    picture.fill(Qt::red);
    EXPECT_EQ(list.setDefItemImage(&picture), 0);
    QImage empty;
    // A null picture is refused with 1 as the default item image, but setNullScrollImage accepts
    // one while the list is empty. Once an item is listed, that setter refuses even a good
    // picture.
    EXPECT_EQ(list.setDefItemImage(&empty), 1);
    EXPECT_EQ(list.setNullScrollImage(&empty), 0);
    fill(1);
    EXPECT_EQ(list.setNullScrollImage(&picture), 1);
}

TEST_F(ThumbOperationsTest, LayoutTypeSevenIsGrid) {
    fill(10);
    EXPECT_EQ(list.setLayoutType(ThumbLayoutType(7)), 0);
    // Ten items at two per row make five rows. At the item size of 120 that is at least 600 pixels
    // in a widget 300 high, so the vertical bar must show.
    EXPECT_EQ(list.itemsPerRow(), 2);
    EXPECT_TRUE(list.vBarShown());
    // Setting the type that is already in force answers 0 again, even with items listed.
    EXPECT_EQ(list.setLayoutType(ThumbLayoutType(7)), 0);
}

} // namespace
