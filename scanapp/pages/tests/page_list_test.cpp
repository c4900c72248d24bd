// The page list's model without widgets: operation sequences and the items, selection, current item
// and anchor they leave; what each change answers and announces.
#include "PageList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

// Items are named by one letter; a list "abc" holds the paths "a", "b", "c".
void fillList(PageList& list, const std::string& names) {
    for (char name : names)
        list.insert(list.count(), QString(QChar(name)));
    // insert() leaves its item selected, so the selection is cleared for a neutral start. Current
    // and anchor are not set here, so a fresh list has neither.
    list.setAllSelected(false);
}

std::string namesOf(const PageList& list) {
    std::string result;
    for (int i = 0; i < list.count(); ++i)
        result += list.fileName(i).toStdString();
    return result;
}

std::string selectedNamesOf(const PageList& list) {
    std::string result;
    for (int i : list.selectedIndexes())
        result += list.fileName(i).toStdString();
    return result;
}

struct ListCase {
    const char* name;
    const char* start;
    int current, anchor; // set before the steps
    std::function<void(PageList&)> steps;
    const char* items;
    const char* selected;
    int currentAfter, anchorAfter;
};

// googletest finds this overload by the argument's type and prints the case's name on failure, in
// place of the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class PageListTest : public testing::TestWithParam<ListCase> {};

TEST_P(PageListTest, LeavesItemsSelectionCurrentAndAnchor) {
    const ListCase& c = GetParam();
    PageList list;
    fillList(list, c.start);
    list.setCurrent(c.current);
    list.setAnchor(c.anchor);
    c.steps(list);
    EXPECT_EQ(namesOf(list), c.items);
    EXPECT_EQ(selectedNamesOf(list), c.selected);
    EXPECT_EQ(list.current(), c.currentAfter);
    EXPECT_EQ(list.anchor(), c.anchorAfter);
}

// Call the returned function in the same statement, as in sel({1, 3})(l). It copies the
// initializer_list, not the numbers behind it, and those live until the end of the full expression
// that made them; a stored result would read numbers that are gone.
const auto sel = [](std::initializer_list<int> indexes) {
    return [indexes](PageList& list) {
        for (int i : indexes)
            list.setSelected(i, true);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Sequences, PageListTest,
    testing::Values(
        // Insertion: new items come selected; current and anchor keep their numbers (the widget
        // sets them after placing the items).
        ListCase{"InsertAtFront", "abc", 1, 1, [](PageList& l) { l.insert(0, "x"); }, "xabc", "x", 1, 1},
        ListCase{"InsertAtEnd", "abc", 2, 0, [](PageList& l) { l.insert(3, "x"); }, "abcx", "x", 2, 0},
        ListCase{"InsertIntoEmpty", "", -1, -1, [](PageList& l) { l.insert(0, "x"); }, "x", "x", -1, -1},
        // Plain moves keep current and anchor as numbers; runs and blocks keep them on their items.
        ListCase{"MoveOntoItself", "abc", 1, 1, [](PageList& l) { l.move(1, 1); }, "abc", "", 1, 1},
        ListCase{"MoveFirstToLast", "abc", 0, 0, [](PageList& l) { l.move(0, 2); }, "bca", "", 0, 0},
        ListCase{"RunOntoItsOwnPlace", "abcd", 1, 2,
                 [](PageList& l) {
                     // The position is a slot in the list before the move, so b at index 1 has two
                     // slots that change nothing: 1, just before it, and 2, just after it.
                     l.moveRun({"b"}, 1);
                     l.moveRun({"b"}, 2);
                 },
                 "abcd", "", 1, 2},
        ListCase{"RunForwardKeepsMarksOnItems", "abcde", 0, 4,
                 [](PageList& l) {
                     // Slot 4 lies before e, so a and b land there and give c d a b e. The current
                     // item a goes from 0 to 2, while the anchor e keeps index 4.
                     l.moveRun({"a", "b"}, 4);
                 },
                 "cdabe", "", 2, 4},
        ListCase{"RunToEndInGivenOrder", "abcde", 3, -1,
                 [](PageList& l) {
                     // The items land in the order of the call, d before a, not in list order. The
                     // current item d happens to stand at 3 both before and after.
                     l.moveRun({"d", "a"}, 5);
                 },
                 "bceda", "", 3, -1},
        ListCase{"RunPassesOverUnlisted", "abc", 2, -1,
                 [](PageList& l) {
                     l.moveRun({"z", "c"}, 0);
                 },
                 "cab", "", 0, -1},
        ListCase{"BlockTakenOutAndPutBack", "abcde", 2, 0,
                 [](PageList& l) {
                     // Unlike a run's, this position counts in the list without the block: b c e
                     // remain, and d, a go in at 1. The current item c moves from 2 to 3 and the
                     // anchor a from 0 to 2.
                     l.moveBlock({"d", "a"}, 1);
                 },
                 "bdace", "", 3, 2},
        ListCase{"BlockPastEndStopsAtEnd", "abcde", 4, 1,
                 [](PageList& l) {
                     // With a and b taken out three items remain, and 4 lies past them, so the
                     // block goes to the end, slot 3.
                     l.moveBlock({"a", "b"}, 4);
                 },
                 "cdeab", "", 2, 4},
        // Removal: the removed current or anchor becomes -1, those after a removed item move up.
        ListCase{"RemoveCurrent", "abcde", 2, 3, [](PageList& l) { l.remove({2}); }, "abde", "", -1, 2},
        ListCase{"RemoveAnchor", "abcde", 3, 1, [](PageList& l) { l.remove({1}); }, "acde", "", 2, -1},
        ListCase{"RemoveLast", "abc", 2, 2, [](PageList& l) { l.remove({2}); }, "ab", "", -1, -1},
        ListCase{"RemoveOnlyItem", "a", 0, 0, [](PageList& l) { l.remove({0}); }, "", "", -1, -1},
        // Indexes count in the list as it was: later ones follow each removal.
        ListCase{"RemoveSeveralInAnyOrder", "abcde", 2, 1,
                 [](PageList& l) {
                     // d, a and e leave. The current item c had one removed item before it and
                     // goes from 2 to 1; the anchor b goes from 1 to 0.
                     l.remove({3, 0, 4});
                 },
                 "bc", "", 1, 0},
        ListCase{"RemoveKeepsSelectionOfOthers", "abcd", -1, -1,
                 [](PageList& l) {
                     sel({1, 3})(l);
                     l.remove({0});
                 },
                 "bcd", "bd", -1, -1},
        ListCase{"ClearDropsMarks", "abc", 1, 2, [](PageList& l) { l.clear(); }, "", "", -1, -1},
        // Sorting deals fronts then backs from the last; selection, current and anchor follow.
        ListCase{"SortOddCountWithSelection", "abcde", 1, 4,
                 [](PageList& l) {
                     // a c e take the front, then d and b follow from the back. The current item b
                     // goes from 1 to 4 and the anchor e from 4 to 2.
                     sel({1, 3})(l);
                     l.sort();
                 },
                 "acedb", "db", 4, 2},
        ListCase{"SortEvenCount", "abcdef", 5, 0, [](PageList& l) { l.sort(); }, "acefdb", "", 3, 0},
        ListCase{"SortWithoutMarks", "ab", -1, -1, [](PageList& l) { l.sort(); }, "ab", "", -1, -1},
        ListCase{"SortEmpty", "", -1, -1, [](PageList& l) { l.sort(); }, "", "", -1, -1},
        // Selection.
        ListCase{"RangeInEitherOrder", "abcde", -1, -1,
                 [](PageList& l) {
                     sel({0})(l);
                     // Both ends belong to the range, so 3 and 1 select b, c and d. Item 0,
                     // selected before, is dropped.
                     l.selectRange(3, 1);
                 },
                 "abcde", "bcd", -1, -1},
        ListCase{"OnlyOne", "abc", -1, -1,
                 [](PageList& l) {
                     l.setAllSelected(true);
                     l.selectOnly(2);
                 },
                 "abc", "c", -1, -1},
        ListCase{"OnlyNoneForBadIndex", "abc", -1, -1,
                 [](PageList& l) {
                     l.setAllSelected(true);
                     l.selectOnly(-1);
                 },
                 "abc", "", -1, -1},
        ListCase{"RenameKeepsPlaceAndSelection", "abc", 1, 1,
                 [](PageList& l) {
                     sel({1})(l);
                     l.rename(1, "x");
                 },
                 "axc", "x", 1, 1}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// What an operation answers it changed, as the widget announces it: "+1 -2 moved current selection".
std::string describe(const PageChange& change) {
    // Covers the counts and three flags alone. The lists of added, shown and gone files, the
    // renamed names and the visible index do not appear here and are checked by the tests further
    // down.
    std::string out;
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
    std::function<PageChange(PageList&)> op;
    const char* change; // describe() of the answer
    const char* items;  // names afterwards
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class PageChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(PageChangeTest, AnswersWhatChanged) {
    const ChangeCase& c = GetParam();
    PageList list;
    fillList(list, c.start);
    for (const char* name = c.selected; *name; ++name)
        list.setSelected(list.indexOf(QString(QChar(*name))), true);
    list.setCurrent(c.current);
    list.setAnchor(c.anchor);
    EXPECT_EQ(describe(c.op(list)), c.change);
    EXPECT_EQ(namesOf(list), c.items);
}

// The arguments are captured by value, so unlike the result of sel() this one can be stored in a
// case and called when the test runs.
const auto placing = [](QStringList paths, int pos, bool moveListed, bool makeCurrent) {
    return [=](PageList& l) { return l.place(paths, pos, moveListed, makeCurrent); };
};

// In PlaceNewAtFrontTakesTheCurrentIndex the current index stays 0 but x stands there instead of
// a, so "current" is reported. Placing drops the earlier selection: it was {0} for a and is {0}
// for x, equal by index, so it is not reported. In RunPastTheSelected d stays selected but moves
// from 3 to 2, so it is.
INSTANTIATE_TEST_SUITE_P(
    Operations, PageChangeTest,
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
        ChangeCase{"RunPastTheSelected", "abcd", "d", 0, 0, [](PageList& l) { return l.moveRun({"a"}, 4); },
                   "moved current selection", "bcda"},
        ChangeCase{"RunOntoItsPlace", "abc", "b", 1, 1, [](PageList& l) { return l.moveRun({"b"}, 1); }, "",
                   "abc"},
        ChangeCase{"BlockBeforeTheSelected", "abcd", "a", -1, -1,
                   [](PageList& l) { return l.moveBlock({"c"}, 0); }, "moved selection", "cabd"},
        // Sorting: the selection goes with its items and is not reported.
        ChangeCase{"SortMovesCurrent", "abcde", "b", 1, 1, [](PageList& l) { return l.sort(); },
                   "moved current", "acedb"},
        ChangeCase{"SortOfTwoKeepsTheOrder", "ab", "", 0, 0, [](PageList& l) { return l.sort(); }, "", "ab"},
        // Removing: the selection only when a selected item goes.
        ChangeCase{"RemoveBeforeCurrentAndSelected", "abcd", "c", 2, 2,
                   [](PageList& l) { return l.remove({0}); }, "-1 current", "bcd"},
        ChangeCase{"RemoveSelectedAfterCurrent", "abc", "c", 0, 0, [](PageList& l) { return l.remove({2}); },
                   "-1 selection", "ab"},
        ChangeCase{"ClearWithoutMarks", "ab", "", -1, -1, [](PageList& l) { return l.clear(); }, "-2", ""},
        ChangeCase{"ClearWithCurrentAndSelection", "ab", "b", 0, 0, [](PageList& l) { return l.clear(); },
                   "-2 current selection", ""},
        ChangeCase{"SameCurrentAgain", "ab", "", 1, 1, [](PageList& l) { return l.setCurrent(1); }, "", "ab"},
        ChangeCase{"OtherCurrent", "ab", "", 1, 1, [](PageList& l) { return l.setCurrent(0); }, "current",
                   "ab"}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(PagePlacementTest, TellsWhatToLoadAndShow) {
    PageList list;
    fillList(list, "abc");
    // x goes in at 1 and y behind it at 2, while b and a are listed and stay put, as moving was
    // not asked for. The four named items end up selected and c does not.
    const PageChange placed = list.place({"x", "b", "y", "a"}, 1, false, true);
    EXPECT_EQ(namesOf(list), "axybc");
    EXPECT_EQ(selectedNamesOf(list), "axyb");
    EXPECT_EQ(placed.added, (QStringList{"x", "y"}));
    // An index is taken when the path's turn comes: b stood at 2 after x went in, and moved on to
    // 3 when y came in before it.
    EXPECT_EQ(placed.shown, (std::vector<int>{2, 0})) << "b, then a, where each stood then";
    EXPECT_TRUE(placed.placed);
    // This is y, the last file newly placed, although the listed a comes after it in the call; it
    // becomes current and anchor too.
    EXPECT_EQ(placed.visible, 2);
    EXPECT_EQ(list.current(), 2);
    EXPECT_EQ(list.anchor(), 2);
    const PageChange shownOnly = list.place({"b"}, 0, false, true);
    // b is listed and not to be moved, so nothing is placed and there is no index to bring into
    // view.
    EXPECT_FALSE(shownOnly.placed) << "nothing placed";
    EXPECT_EQ(shownOnly.visible, -1);
}

TEST(PageListAnswersTest, ChangesAnswerWhetherAnythingChanged) {
    PageList list;
    fillList(list, "abc");
    EXPECT_FALSE(list.setAllSelected(false).selection);
    EXPECT_TRUE(list.selectOnly(1).selection);
    EXPECT_FALSE(list.selectOnly(1).selection);
    EXPECT_TRUE(list.selectRange(0, 1).selection);
    // The ends are swapped but the selected set is still 0 and 1: the answer compares the states
    // before and after, not the calls.
    EXPECT_FALSE(list.selectRange(1, 0).selection);
    EXPECT_TRUE(list.setSelected(2, true).selection);
    EXPECT_FALSE(list.setSelected(2, true).selection);
    EXPECT_EQ(list.indexOf("c"), 2);
    EXPECT_EQ(list.indexOf("z"), -1);
    EXPECT_EQ(list.currentFileName(), QString());
    list.setCurrent(2);
    EXPECT_EQ(list.currentFileName(), QStringLiteral("c"));
}

TEST(PageListAnswersTest, RemovalNamesEachFileInOrderAndTellsWhetherSelectionWent) {
    PageList list;
    fillList(list, "abcde");
    list.setSelected(3, true);
    QStringList handed;
    // Hands the change on as it is, so one expression can gather the names and test a flag of the
    // same answer.
    const auto note = [&](const PageChange& change) {
        handed += change.gone;
        return change;
    };
    // The names come in the order of the call, e before a, not by index. The selected d stays and
    // just falls from index 3 to 2, which does not count as a change of selection here.
    EXPECT_FALSE(note(list.remove({4, 0})).selection);
    EXPECT_EQ(handed.join(""), "ea");
    EXPECT_TRUE(note(list.remove({1, 2})).selection) << "d was selected";
    EXPECT_EQ(handed.join(""), "eacd");
    const PageChange cleared = note(list.clear());
    EXPECT_FALSE(cleared.selection);
    EXPECT_TRUE(cleared.cleared);
    EXPECT_EQ(handed.join(""), "eacdb");
    fillList(list, "xy");
    list.setSelected(1, true);
    EXPECT_TRUE(list.clear().selection);
}

TEST(PageListAnswersTest, AnswersDirectlyAndPlainlyForBadIndexes) {
    PageList list;
    fillList(list, "ab");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.fileName(1), QStringLiteral("b"));
    // An index outside the list gives a null string at either end; with two items, 2 is the first
    // bad index above.
    EXPECT_TRUE(list.fileName(-1).isNull());
    EXPECT_TRUE(list.fileName(2).isNull());
    EXPECT_FALSE(list.isSelected(2));
    EXPECT_FALSE(list.isSelected(-1));
    EXPECT_TRUE(list.currentFileName().isNull());
    EXPECT_EQ(list.fileNames(), (QStringList{"a", "b"}));
    EXPECT_TRUE(list.isListed("a"));
    EXPECT_FALSE(list.isListed("z"));
}

TEST(PageListAnswersTest, RenameAndFileChangeNameTheirFiles) {
    PageList list;
    fillList(list, "ab");
    const PageChange renamed = list.rename(1, "c");
    EXPECT_EQ(renamed.renamedFrom, QStringLiteral("b"));
    EXPECT_EQ(renamed.renamedTo, QStringLiteral("c"));
    EXPECT_FALSE(list.isListed("b"));
    EXPECT_EQ(list.markFileChanged("c").fileChanged, QStringList{"c"});
    EXPECT_TRUE(list.markFileChanged("b").fileChanged.isEmpty()) << "no longer listed";
}

// announce(): the views hear the whole change first, then the facts go out in a fixed order, each
// only when it changed.
struct AnnounceCase {
    const char* name;
    std::function<PageChange(PageList&)> op;
    const char* heard; // signals in order: C changed, N count, I current, S selection
};

void PrintTo(const AnnounceCase& c, std::ostream* out) {
    *out << c.name;
}

class PageListAnnounceTest : public testing::TestWithParam<AnnounceCase> {};

TEST_P(PageListAnnounceTest, ViewsFirstThenTheFactsThatChanged) {
    PageList list;
    fillList(list, "abc");
    list.setCurrent(1);
    // b is made current and selected before the connections are made, so the string holds what the
    // operation and announce() cause and nothing from the setup.
    list.setSelected(1, true);
    std::string heard;
    QObject::connect(&list, &PageList::changed, [&](const PageChange&) { heard += 'C'; });
    QObject::connect(&list, &PageList::countChanged, [&](int count) {
        heard += 'N';
        // The listener reads the list while the signal is being sent, so the list must already be
        // in its final state and agree with the number sent.
        EXPECT_EQ(count, list.count());
    });
    QObject::connect(&list, &PageList::currentChanged, [&](int index) {
        heard += 'I';
        EXPECT_EQ(index, list.current());
    });
    QObject::connect(&list, &PageList::selectionChanged, [&] { heard += 'S'; });
    // The operation has finished before announce() runs. If it sent signals by itself, extra
    // letters would show up in the string.
    list.announce(GetParam().op(list));
    EXPECT_EQ(heard, GetParam().heard);
}

// Removing c, behind b, leaves the index and selection of b as they were, hence "CN". Sorting abc
// gives acb: b goes from 1 to 2, which brings the I, but the selection goes with its item and
// sends no S.
INSTANTIATE_TEST_SUITE_P(
    Changes, PageListAnnounceTest,
    testing::Values(AnnounceCase{"NothingStillTellsTheViews", [](PageList&) { return PageChange(); }, "C"},
                    AnnounceCase{"AddAtEndMakingCurrent",
                                 [](PageList& l) { return l.place({"x"}, 3, false, true); }, "CNIS"},
                    AnnounceCase{"RemoveTheCurrentSelected", [](PageList& l) { return l.remove({1}); },
                                 "CNIS"},
                    AnnounceCase{"RemoveAfterTheCurrent", [](PageList& l) { return l.remove({2}); }, "CN"},
                    AnnounceCase{"ClearAll", [](PageList& l) { return l.clear(); }, "CNIS"},
                    AnnounceCase{"SortMovesTheCurrent", [](PageList& l) { return l.sort(); }, "CI"},
                    AnnounceCase{"SelectAll", [](PageList& l) { return l.setAllSelected(true); }, "CS"},
                    AnnounceCase{"Rename", [](PageList& l) { return l.rename(0, "z"); }, "C"}),
    [](const testing::TestParamInfo<AnnounceCase>& info) { return std::string(info.param.name); });

// Another thread asks whether files are listed while the owner inserts, moves, sorts, renames and
// removes; run under the thread sanitizer, an unguarded change of the order shows.
TEST(PageListThreadsTest, ListedFilesAreAskedWhileTheOwnerReorders) {
    PageList list;
    fillList(list, "abcdefgh");
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::thread loader([&] {
        const QString names[] = {"a", "c", "e", "g", "x"};
        // The body runs once before stop is looked at, so one pass is made even if the owner
        // finishes before this thread starts; the check of asked at the end relies on that.
        do {
            for (const QString& name : names)
                if (list.isListed(name)) ++asked;
        } while (!stop);
    });
    // The first round starts from abcdefgh: x goes in front, then to the end; the run gives
    // bxacdefgh and the block cebxadfgh, which is then sorted. x is removed last, so the next
    // round starts with the same eight names in another order.
    for (int round = 0; round < 200; ++round) {
        list.insert(0, "x");
        list.move(0, list.count() - 1);
        list.moveRun({"x", "a"}, 2);
        list.moveBlock({"c", "e"}, 0);
        list.sort();
        list.rename(list.indexOf("g"), "g");
        list.remove({list.indexOf("x")});
    }
    stop = true;
    // The thread holds list and asked by reference, so it is joined before the final checks and
    // before either of them is destroyed.
    loader.join();
    EXPECT_EQ(list.count(), 8);
    EXPECT_GT(asked.load(), 0);
}

} // namespace
