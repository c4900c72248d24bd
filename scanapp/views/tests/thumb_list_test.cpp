// The page list's model without widgets: operation sequences and the items, selection, current item
// and anchor they leave; the loader's side under the items lock.
#include "ThumbList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

// Items are named by one letter; a list "abc" holds the paths "a", "b", "c".
void fillList(ThumbList& list, const std::string& names) {
    // Appends to whatever the list already holds. Inserted items come selected, so the selection
    // is cleared afterwards, and each test starts with nothing selected; current and anchor are
    // not touched.
    for (char name : names)
        list.insert(list.size(), QString(QChar(name)));
    list.setAllSelected(false);
}

std::string namesOf(const ThumbList& list) {
    // With one letter for each path, the whole order can be compared as a single string.
    std::string result;
    for (int i = 0; i < list.size(); ++i)
        result += list.path(i).toStdString();
    return result;
}

std::string selectedNamesOf(const ThumbList& list) {
    std::string result;
    // The letters come in list order, not in the order of selecting: after a sort to "acedb" the
    // selected b and d read "db".
    for (int i : list.selectedIndexes())
        result += list.path(i).toStdString();
    return result;
}

struct ListCase {
    const char* name;
    const char* start;
    // An index, or -1 for none.
    int current, anchor; // set before the steps
    std::function<void(ThumbList&)> steps;
    const char* items;
    const char* selected;
    int currentAfter, anchorAfter;
};

// GoogleTest finds this overload through the type's namespace and prints the case by name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class ThumbListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ThumbListTest, LeavesItemsSelectionCurrentAndAnchor) {
    const ListCase& c = GetParam();
    ThumbList list;
    fillList(list, c.start);
    // Set after filling, because the list has to hold the items these indexes point at.
    list.setCurrent(c.current);
    list.setAnchor(c.anchor);
    c.steps(list);
    EXPECT_EQ(namesOf(list), c.items);
    EXPECT_EQ(selectedNamesOf(list), c.selected);
    EXPECT_EQ(list.current(), c.currentAfter);
    EXPECT_EQ(list.anchor(), c.anchorAfter);
}

// Adds to the selection without clearing it. Copying an initializer_list does not copy its
// elements, so the returned function has to be called in the same expression, as in sel({1,
// 3})(l); kept for later, it would read elements that are gone.
const auto sel = [](std::initializer_list<int> indexes) {
    return [indexes](ThumbList& list) {
        for (int i : indexes)
            list.setSelected(i, true);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Sequences, ThumbListTest,
    testing::Values(
        // Insertion: new items come selected; current and anchor keep their numbers (the widget
        // sets them after placing the items).
        ListCase{"InsertAtFront", "abc", 1, 1, [](ThumbList& l) { l.insert(0, "x"); }, "xabc", "x", 1, 1},
        ListCase{"InsertAtEnd", "abc", 2, 0, [](ThumbList& l) { l.insert(3, "x"); }, "abcx", "x", 2, 0},
        ListCase{"InsertIntoEmpty", "", -1, -1, [](ThumbList& l) { l.insert(0, "x"); }, "x", "x", -1, -1},
        // Plain moves keep current and anchor as numbers; runs and blocks keep them on their items.
        ListCase{"MoveOntoItself", "abc", 1, 1, [](ThumbList& l) { l.move(1, 1); }, "abc", "", 1, 1},
        ListCase{"MoveFirstToLast", "abc", 0, 0, [](ThumbList& l) { l.move(0, 2); }, "bca", "", 0, 0},
        ListCase{"RunOntoItsOwnPlace", "abcd", 1, 2,
                 [](ThumbList& l) {
                     // moveRun counts its position in the list as it stands before the move. Both
                     // 1, just before b, and 2, just after it, therefore leave b where it is.
                     l.moveRun({"b"}, 1);
                     l.moveRun({"b"}, 2);
                 },
                 "abcd", "", 1, 2},
        ListCase{"RunForwardKeepsMarksOnItems", "abcde", 0, 4,
                 [](ThumbList& l) {
                     // Position 4 is the place before e, counted with a and b still in front, so
                     // they land at 2 and 3. The current item a goes from 0 to 2, and the anchor
                     // stays on e at 4.
                     l.moveRun({"a", "b"}, 4);
                 },
                 "cdabe", "", 2, 4},
        ListCase{"RunToEndInGivenOrder", "abcde", 3, -1,
                 [](ThumbList& l) {
                     // The run takes the order of the argument, not that of the list: d comes
                     // before a at the end.
                     l.moveRun({"d", "a"}, 5);
                 },
                 "bceda", "", 3, -1},
        ListCase{"RunPassesOverUnlisted", "abc", 2, -1,
                 [](ThumbList& l) {
                     // The unlisted z takes up no place, so c lands at 0 itself and carries the
                     // current mark from 2 to 0.
                     l.moveRun({"z", "c"}, 0);
                 },
                 "cab", "", 0, -1},
        ListCase{"BlockTakenOutAndPutBack", "abcde", 2, 0,
                 [](ThumbList& l) {
                     // Unlike moveRun, the position counts in what is left once the block is out:
                     // "bce", with d and a put in at 1, gives "bdace". The current c moves from 2
                     // to 3 and the anchor a from 0 to 2.
                     l.moveBlock({"d", "a"}, 1);
                 },
                 "bdace", "", 3, 2},
        ListCase{"BlockPastEndStopsAtEnd", "abcde", 4, 1,
                 [](ThumbList& l) {
                     // Taking out a and b leaves three items, so position 4 is cut to 3, the end.
                     l.moveBlock({"a", "b"}, 4);
                 },
                 "cdeab", "", 2, 4},
        // Removal: the removed current or anchor becomes -1, those after a removed item move up.
        ListCase{"RemoveCurrent", "abcde", 2, 3, [](ThumbList& l) { l.remove({2}, nullptr); }, "abde", "", -1,
                 2},
        ListCase{"RemoveAnchor", "abcde", 3, 1, [](ThumbList& l) { l.remove({1}, nullptr); }, "acde", "", 2,
                 -1},
        ListCase{"RemoveLast", "abc", 2, 2, [](ThumbList& l) { l.remove({2}, nullptr); }, "ab", "", -1, -1},
        ListCase{"RemoveOnlyItem", "a", 0, 0, [](ThumbList& l) { l.remove({0}, nullptr); }, "", "", -1, -1},
        // Indexes count in the list as it was: later ones follow each removal.
        ListCase{"RemoveSeveralInAnyOrder", "abcde", 2, 1,
                 [](ThumbList& l) {
                     // Names d, a and e by their old indexes. Counted in the shrinking list
                     // instead, the 4 would no longer exist after the first removal. The current c
                     // ends at 1 and the anchor b at 0.
                     l.remove({3, 0, 4}, nullptr);
                 },
                 "bc", "", 1, 0},
        ListCase{"RemoveKeepsSelectionOfOthers", "abcd", -1, -1,
                 [](ThumbList& l) {
                     sel({1, 3})(l);
                     l.remove({0}, nullptr);
                 },
                 "bcd", "bd", -1, -1},
        ListCase{"ClearDropsMarks", "abc", 1, 2, [](ThumbList& l) { l.clear(nullptr); }, "", "", -1, -1},
        // Sorting deals fronts then backs from the last; selection, current and anchor follow.
        ListCase{"SortOddCountWithSelection", "abcde", 1, 4,
                 [](ThumbList& l) {
                     sel({1, 3})(l);
                     // Takes indexes 0, 2, 4 forwards and then 3, 1 backwards: a, c, e, d, b. The
                     // current b goes from 1 to 4 and the anchor e from 4 to 2.
                     l.sort();
                 },
                 "acedb", "db", 4, 2},
        ListCase{"SortEvenCount", "abcdef", 5, 0, [](ThumbList& l) { l.sort(); }, "acefdb", "", 3, 0},
        ListCase{"SortWithoutMarks", "ab", -1, -1, [](ThumbList& l) { l.sort(); }, "ab", "", -1, -1},
        ListCase{"SortEmpty", "", -1, -1, [](ThumbList& l) { l.sort(); }, "", "", -1, -1},
        // Selection.
        ListCase{"RangeInEitherOrder", "abcde", -1, -1,
                 [](ThumbList& l) {
                     sel({0})(l);
                     // The bounds may come in either order, and the range replaces what was
                     // selected: a, selected just before, drops out.
                     l.selectRange(3, 1);
                 },
                 "abcde", "bcd", -1, -1},
        ListCase{"OnlyOne", "abc", -1, -1,
                 [](ThumbList& l) {
                     l.setAllSelected(true);
                     l.selectOnly(2);
                 },
                 "abc", "c", -1, -1},
        ListCase{"OnlyNoneForBadIndex", "abc", -1, -1,
                 [](ThumbList& l) {
                     l.setAllSelected(true);
                     // An index outside the list clears the selection instead of leaving it as it
                     // was.
                     l.selectOnly(-1);
                 },
                 "abc", "", -1, -1},
        ListCase{"RenameKeepsPlaceAndSelection", "abc", 1, 1,
                 [](ThumbList& l) {
                     sel({1})(l);
                     l.rename(1, "x");
                 },
                 "axc", "x", 1, 1}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// What an operation answers it changed, as the widget announces it: "+1 -2 moved current selection".
std::string describe(const ThumbChange& change) {
    std::string out;
    // Puts a space only between parts, so no change at all gives an empty string. The parts come
    // in a fixed order, which the expected strings have to follow.
    const auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
    if (change.inserted != 0) add("+" + std::to_string(change.inserted));
    if (change.removed != 0) add("-" + std::to_string(change.removed));
    if (change.moved) add("moved");
    if (change.current) add("current");
    if (change.selection) add("selection");
    return out;
}

struct ChangeCase {
    const char* name;
    const char* start;
    const char* selected; // names selected before
    int current, anchor;
    // Returns the ThumbChange of the one operation under test; the marks set up before it are not
    // part of the answer.
    std::function<ThumbChange(ThumbList&)> op;
    const char* change; // describe() of the answer
    const char* items;  // names afterwards
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ThumbChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ThumbChangeTest, AnswersWhatChanged) {
    const ChangeCase& c = GetParam();
    ThumbList list;
    fillList(list, c.start);
    // Walks the letters up to the terminating null, so "" selects nothing. Each letter has to be
    // in the start list, since its index is looked up there.
    for (const char* name = c.selected; *name; ++name)
        list.setSelected(list.indexOf(QString(QChar(*name))), true);
    list.setCurrent(c.current);
    list.setAnchor(c.anchor);
    EXPECT_EQ(describe(c.op(list)), c.change);
    EXPECT_EQ(namesOf(list), c.items);
}

// Captures by value because the returned function runs long after these parameters are gone. Only
// the change is passed on; the rest of the placement has its own test.
const auto placing = [](QStringList paths, int pos, bool moveListed, bool makeCurrent) {
    return [=](ThumbList& l) { return l.place(paths, pos, moveListed, makeCurrent).change; };
};

// Two ways of comparing meet here. Placing x before the selected current a in "ab" leaves current
// at 0 and the selected index at 0: current is reported because x now stands there, the selection
// is not because its index is the same. Moving a to the end of "abcd" shifts the selected d from 3
// to 2, so the selection is reported though the same item is selected. Sorting "abcde" takes the
// selected b from 1 to 4 without reporting it.
INSTANTIATE_TEST_SUITE_P(
    Operations, ThumbChangeTest,
    testing::Values(
        // Placing: the current item by index and by the item at it, the selection by its indexes,
        // both compared with before (a return to the old state is no change).
        ChangeCase{"PlaceNewAtEndMakingCurrent", "ab", "a", 0, 0, placing({"x"}, 2, false, true),
                   "+1 current selection", "abx"},
        ChangeCase{"PlaceNewAtFrontTakesTheCurrentIndex", "ab", "a", 0, 0, placing({"x"}, 0, false, false),
                   "+1 current", "xab"},
        ChangeCase{"PlaceNewWithoutCurrent", "a", "", -1, -1, placing({"x"}, 1, false, false), "+1 selection",
                   "ax"},
        ChangeCase{"PlaceListedCurrentAgainIsNoChange", "abc", "b", 1, 1, placing({"b"}, 3, false, true), "",
                   "abc"},
        ChangeCase{"PlaceListedAwayAndBackToTheCurrent", "abc", "c", 2, 2,
                   placing({"a", "c"}, 3, false, false), "selection", "abc"},
        ChangeCase{"PlaceMovesListedWhenAsked", "abc", "", 0, 0, placing({"a"}, 3, true, true),
                   "moved current selection", "bca"},
        ChangeCase{"PlaceListedOntoItsOwnPlace", "abc", "", -1, -1, placing({"b"}, 1, true, false),
                   "selection", "abc"},
        // Moving: current and anchor follow their items; the selection by its indexes.
        ChangeCase{"RunPastTheSelected", "abcd", "d", 0, 0, [](ThumbList& l) { return l.moveRun({"a"}, 4); },
                   "moved current selection", "bcda"},
        ChangeCase{"RunOntoItsPlace", "abc", "b", 1, 1, [](ThumbList& l) { return l.moveRun({"b"}, 1); }, "",
                   "abc"},
        ChangeCase{"BlockBeforeTheSelected", "abcd", "a", -1, -1,
                   [](ThumbList& l) { return l.moveBlock({"c"}, 0); }, "moved selection", "cabd"},
        // Sorting: the selection goes with its items and is not reported.
        ChangeCase{"SortMovesCurrent", "abcde", "b", 1, 1, [](ThumbList& l) { return l.sort(); },
                   "moved current", "acedb"},
        ChangeCase{"SortOfTwoKeepsTheOrder", "ab", "", 0, 0, [](ThumbList& l) { return l.sort(); }, "", "ab"},
        // Removing: the selection only when a selected item goes.
        ChangeCase{"RemoveBeforeCurrentAndSelected", "abcd", "c", 2, 2,
                   [](ThumbList& l) { return l.remove({0}, nullptr); }, "-1 current", "bcd"},
        ChangeCase{"RemoveSelectedAfterCurrent", "abc", "c", 0, 0,
                   [](ThumbList& l) { return l.remove({2}, nullptr); }, "-1 selection", "ab"},
        ChangeCase{"ClearWithoutMarks", "ab", "", -1, -1, [](ThumbList& l) { return l.clear(nullptr); }, "-2",
                   ""},
        ChangeCase{"ClearWithCurrentAndSelection", "ab", "b", 0, 0,
                   [](ThumbList& l) { return l.clear(nullptr); }, "-2 current selection", ""},
        ChangeCase{"SameCurrentAgain", "ab", "", 1, 1, [](ThumbList& l) { return l.setCurrent(1); }, "",
                   "ab"},
        ChangeCase{"OtherCurrent", "ab", "", 1, 1, [](ThumbList& l) { return l.setCurrent(0); }, "current",
                   "ab"}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ThumbPlacementTest, TellsWhatToLoadAndShow) {
    ThumbList list;
    fillList(list, "abc");
    // Walks the names with an insertion place starting at 1: x goes in at 1 and y at 2. The listed
    // b and a stay where they are, because moving listed items is off, but all four end up
    // selected.
    const ThumbPlacement placed = list.place({"x", "b", "y", "a"}, 1, false, true);
    EXPECT_EQ(namesOf(list), "axybc");
    EXPECT_EQ(selectedNamesOf(list), "axyb");
    EXPECT_EQ(placed.added, (QStringList{"x", "y"}));
    // These indexes belong to the moment each name was handled: b stood at 2 then, and y pushed it
    // to 3 afterwards.
    EXPECT_EQ(placed.shown, (std::vector<int>{2, 0})) << "b, then a, where each stood then";
    // The index of y, the last item put in; the later a was only found, not placed. Current and
    // anchor take the same index.
    EXPECT_EQ(placed.last, 2);
    EXPECT_EQ(list.current(), 2);
    EXPECT_EQ(list.anchor(), 2);
    // With makeCurrent set but only a listed name given, there is still no last placed index.
    EXPECT_EQ(list.place({"b"}, 0, false, true).last, -1) << "nothing placed";
}

TEST(ThumbListAnswersTest, ChangesAnswerWhetherAnythingChanged) {
    ThumbList list;
    fillList(list, "abc");
    EXPECT_FALSE(list.setAllSelected(false).selection);
    EXPECT_TRUE(list.selectOnly(1).selection);
    EXPECT_FALSE(list.selectOnly(1).selection);
    EXPECT_TRUE(list.selectRange(0, 1).selection);
    // The same two items with the bounds swapped, so nothing changes; the answer compares the
    // selection before and after, not the call.
    EXPECT_FALSE(list.selectRange(1, 0).selection);
    EXPECT_TRUE(list.setSelected(2, true).selection);
    EXPECT_FALSE(list.setSelected(2, true).selection);
    EXPECT_EQ(list.indexOf("c"), 2);
    EXPECT_EQ(list.indexOf("z"), -1);
    // Nothing has been made current yet, which gives an empty path rather than an error.
    EXPECT_EQ(list.currentPath(), QString());
    list.setCurrent(2);
    EXPECT_EQ(list.currentPath(), QStringLiteral("c"));
}

TEST(ThumbListAnswersTest, RemovalHandsEachItemOverFirstAndTellsWhetherSelectionWent) {
    ThumbList list;
    fillList(list, "abcde");
    list.setSelected(3, true);
    std::string handed;
    // Called for each item before it leaves the list, so the callback can still look it up by its
    // path.
    const auto note = [&](const ThumbItem& item) {
        handed += item.path.toStdString();
        EXPECT_NE(list.indexOf(item.path), -1) << "still listed while handed over";
    };
    // The selected d moves from 3 to 2 as a goes, yet the answer is false: only the loss of a
    // selected item counts. The items are handed over in the order of the argument, e before a.
    EXPECT_FALSE(list.remove({4, 0}, note).selection);
    EXPECT_EQ(handed, "ea");
    // The list is now "bcd", so 1 and 2 are c and d.
    EXPECT_TRUE(list.remove({1, 2}, note).selection) << "d was selected";
    EXPECT_EQ(handed, "eacd");
    EXPECT_FALSE(list.clear(note).selection);
    EXPECT_EQ(handed, "eacdb");
    fillList(list, "xy");
    list.setSelected(1, true);
    // A null callback is allowed, and the selection is still reported.
    EXPECT_TRUE(list.clear(nullptr).selection);
}

TEST(ThumbListAnswersTest, ThumbnailsGoToTheItemOfTheirPathWhileListed) {
    ThumbList list;
    fillList(list, "ab");
    auto thumbnail = std::make_unique<QImage>(12, 9, QImage::Format_RGB32);
    // The size given here is that of the full image and is kept apart from the thumbnail's own:
    // imageInfo answers 400 × 300 for the one and 12 × 9 for the other.
    EXPECT_TRUE(list.storeThumbnail("b", QSize(400, 300), std::move(thumbnail)));
    EXPECT_FALSE(list.storeThumbnail("z", QSize(1, 1), std::make_unique<QImage>(1, 1, QImage::Format_RGB32)));
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(list.imageInfo(1, &width, &height, &size));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(size, QSize(12, 9));
    // An item without a thumbnail still answers true. The variables held the values of item 1, so
    // the 0 and the invalid size were written by this call.
    ASSERT_TRUE(list.imageInfo(0, &width, &height, &size));
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(size.isValid());
    EXPECT_FALSE(list.imageInfo(2, &width, &height, &size));
    EXPECT_FALSE(list.imageInfo(-1, &width, &height, &size));
    // A renamed item takes thumbnails under its new name only.
    list.rename(1, "c");
    EXPECT_FALSE(list.storeThumbnail("b", QSize(1, 1), std::make_unique<QImage>(1, 1, QImage::Format_RGB32)));
    // The item already had a thumbnail under its old name; a second one is accepted.
    EXPECT_TRUE(list.storeThumbnail("c", QSize(8, 6), std::make_unique<QImage>(2, 2, QImage::Format_RGB32)));
}

// The loader stores thumbnails while the owner inserts, moves, sorts and removes; run under the
// thread sanitizer, an unguarded change of the order shows.
TEST(ThumbListThreadsTest, LoaderStoresWhileTheOwnerReorders) {
    ThumbList list;
    ASSERT_TRUE(list.synchronised());
    fillList(list, "abcdefgh");
    std::atomic<bool> stop{false};
    // Uses list and stop by reference, so the thread has to be joined before they go. No ASSERT
    // stands between here and the join, since returning with a running thread would end the whole
    // program.
    std::thread loader([&] {
        const QString names[] = {"a", "c", "e", "g", "x"};
        // Runs at least once even if stop is set before the thread gets going. Item a is never
        // removed, so its size is certain to be stored by the join, which the last check relies
        // on.
        do {
            for (const QString& name : names)
                list.storeThumbnail(name, QSize(4, 3), std::make_unique<QImage>(2, 2, QImage::Format_RGB32));
        } while (!stop);
    });
    for (int round = 0; round < 200; ++round) {
        // Each round puts x in and takes it out again, so the loader finds it listed at some times
        // and not at others.
        list.insert(0, "x");
        list.move(0, list.size() - 1);
        list.moveRun({"x", "a"}, 2);
        list.moveBlock({"c", "e"}, 0);
        list.sort();
        // Goes through the renaming while leaving the name as it is, so the next round finds g
        // again.
        list.rename(list.indexOf("g"), "g");
        list.remove({list.indexOf("x")}, nullptr);
        // Held to the end of the round, so the loader cannot replace a thumbnail while its pointer
        // is read below.
        const auto guard = list.lock();
        for (int i = 0; i < list.size(); ++i)
            (void)list.at(i).thumbnail.get();
    }
    // Has to come before the join, which would otherwise wait forever for the loader's loop.
    stop = true;
    loader.join();
    EXPECT_EQ(list.size(), 8);
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(list.imageInfo(list.indexOf("a"), &width, &height, &size));
    EXPECT_EQ(width, 4);
}

} // namespace
