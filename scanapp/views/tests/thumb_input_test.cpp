// Mouse, keyboard and wheel input of the page list, driven through Qt Test.
#include "ThumbTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Plays mouse, key and wheel input into a shown page list and checks the selection, current item,
// scroll offset and signals that follow. Tests first call fill(), then aim at items through
// centreOf(), which follows the scroll offset, and either click or press, move and release in
// separate steps to look at the state in between. Several effects come only at the release, and a
// press or rubber band under way makes the list refuse removing and sorting. The key cases and the
// signal tests reuse the same fixture, so their numbers rest on its 430 × 600 size as well.
class ThumbInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list.resize(430, 600);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_EQ(list.setItemTextHeight(0), 0);
    }

    // Adding leaves the new pages selected and the list scrolled to the last of them, so tests
    // that need another start click or call setCurrItem first.
    void fill(int count) { ASSERT_EQ(list.addItems(writePages(dir, count), false), 0); }

    // Centre of an item's square in widget coordinates.
    QPoint centreOf(int index) {
        const QPoint origin(thumb_layout::roundAway(list.contentRect().left),
                            thumb_layout::roundAway(list.contentRect().top));
        // itemPos counts from the content's corner; without the origin the point would miss its
        // item once the list is scrolled. The fixed 30 pixels fall inside the default square of
        // 120.
        return list.itemPos(index) + origin + QPoint(30, 30);
    }

    void click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&list, button, modifiers, centreOf(index));
    }

    // A move with the left button held.
    void moveHeld(const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, list.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&list, &move);
    }

    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
};

TEST_F(ThumbInputTest, ShiftClickSelectsRangeFromAnchor) {
    fill(8);
    click(2);
    click(5, Qt::ShiftModifier);
    EXPECT_EQ(selectedOf(list), (std::vector<int>{2, 3, 4, 5}));
    // The range runs again from the anchor 2, now backwards, and replaces the earlier one: 3, 4
    // and 5 drop out. Shift moves the current item but leaves the anchor where the plain click put
    // it.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(selectedOf(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.anchorIndex(), 2);
    EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(ThumbInputTest, CtrlClickTogglesAtRelease) {
    fill(4);
    click(1);
    QTest::mousePress(&list, Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    // The press alone changes nothing; the item is taken out of the selection at the release.
    EXPECT_EQ(selectedOf(list), std::vector<int>{1});
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    EXPECT_TRUE(selectedOf(list).empty());
    // Ctrl toggles with the left button only, so item 3 stays unselected.
    click(3, Qt::ControlModifier, Qt::RightButton);
    EXPECT_TRUE(selectedOf(list).empty());
}

TEST_F(ThumbInputTest, PlainClickOnSelectedItemKeepsAllUntilRelease) {
    fill(4);
    click(0);
    click(2, Qt::ShiftModifier);
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(selectedOf(list), (std::vector<int>{0, 1, 2}));
    // The refusal also keeps the indexes in place, so the release below still finds item 1 under
    // the mouse.
    EXPECT_EQ(list.removeItem(0), 1); // busy with the press
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(selectedOf(list), std::vector<int>{1});
}

TEST_F(ThumbInputTest, ClickOnEmptySpaceUnselectsAtRelease) {
    fill(2);
    click(1);
    // Two items fill only part of the first row, so this point near the bottom edge is far from
    // both.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(400, 590));
    EXPECT_TRUE(selectedOf(list).empty());
}

struct KeyCase {
    const char* name;
    // Cast to ThumbLayoutType; the cases use 0 for the row, 1 for the column and 2 for the grid.
    int layout;
    int count;
    int from;
    Qt::Key key;
    int to;
};

class KeyNavigation : public ThumbInputTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyNavigation, MovesCurrent) {
    const KeyCase& t = GetParam();
    ASSERT_EQ(list.setLayoutType(ThumbLayoutType(t.layout)), 0);
    fill(t.count);
    // Also selects this item alone, which is why a key that does nothing still leaves exactly one
    // item selected.
    ASSERT_EQ(list.setCurrItem(t.from), 0);
    QTest::keyClick(&list, t.key);
    // In the grid a step down adds 3: from 4 to 7. From 5 it would reach 8, past the last of 8
    // items, and stops at 7. Item 6 already stands in the last row and stays, rather than going on
    // to 7.
    EXPECT_EQ(list.currentIndex(), t.to);
    EXPECT_EQ(selectedOf(list), std::vector<int>{t.to});
}

// Grid of 430 wide: 3 columns of 130 with the vertical bar absent.
INSTANTIATE_TEST_SUITE_P(Keys, KeyNavigation,
                         testing::Values(KeyCase{"GridDownSameColumn", 2, 8, 4, Qt::Key_Down, 7},
                                         KeyCase{"GridDownToLast", 2, 8, 5, Qt::Key_Down, 7},
                                         KeyCase{"GridDownLastRowStays", 2, 8, 6, Qt::Key_Down, 6},
                                         KeyCase{"GridUp", 2, 8, 4, Qt::Key_Up, 1},
                                         KeyCase{"RowUpDoesNothing", 0, 3, 1, Qt::Key_Up, 1},
                                         KeyCase{"ColumnLeftDoesNothing", 1, 3, 1, Qt::Key_Left, 1},
                                         KeyCase{"RowRight", 0, 3, 1, Qt::Key_Right, 2},
                                         KeyCase{"End", 2, 8, 1, Qt::Key_End, 7},
                                         KeyCase{"Home", 2, 8, 5, Qt::Key_Home, 0}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ThumbInputTest, CtrlASelectsAllAndAAloneDoesNothing) {
    fill(3);
    list.setCurrItem(0);
    QTest::keyClick(&list, Qt::Key_A);
    EXPECT_EQ(selectedOf(list), std::vector<int>{0});
    QTest::keyClick(&list, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(selectedOf(list), std::vector<int>{0});
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedOf(list), (std::vector<int>{0, 1, 2}));
}

TEST_F(ThumbInputTest, RubberBandSelectsTouchedItemsAndKeepsListBusy) {
    fill(6);
    const QPoint start(415, 5); // right of the grid's three columns, above the first row
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, start);
    moveHeld(start + QPoint(-20, 30));
    // The band now covers x 300 to 415 and y 5 to 100. Item 2 spans x 270 to 390 in the first row
    // and is touched; item 1 ends at 260 and the second row starts at 140, so both stay out.
    moveHeld(QPoint(300, 100));
    EXPECT_TRUE(list.isBusy());
    EXPECT_EQ(selectedOf(list), std::vector<int>{2});
    EXPECT_EQ(list.sortItems(), 1);
    // Insertion is never refused: it ends the rubber band.
    EXPECT_EQ(list.addItem(writePage(dir, "late.png"), false), 0);
    EXPECT_FALSE(list.isBusy());
    // This release comes after the band has already been ended by the insertion.
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
}

TEST_F(ThumbInputTest, WheelScrollsColumnByHalfItem) {
    ASSERT_EQ(list.setLayoutType(ThumbLayoutType::Column), 0);
    fill(10);
    ASSERT_TRUE(list.vBarShown());
    // Adding scrolled to the last item: the list stands at its end.
    const double top = list.contentRect().top;
    // Ten rows of 130 and the gap of 10 make 1310, so the top stands at −710.
    ASSERT_DOUBLE_EQ(top, 600.0 - 1310.0);
    QWheelEvent wheel(QPointF(50, 50), list.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list, &wheel);
    // One wheel notch of 120 moves the content down by half an item, from −710 to −650.
    EXPECT_DOUBLE_EQ(list.contentRect().top, top + 60.0);
}

TEST_F(ThumbInputTest, ArrowButtonScrollsOnlyWhenReleasedOnIt) {
    ASSERT_EQ(list.setLayoutType(ThumbLayoutType::Column), 0);
    fill(10);
    const double top = list.contentRect().top; // at the end after adding
    // The up button, because a list standing at its end can only scroll back.
    const QPoint up = list.topButtonRect().center();
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, up);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(list.contentRect().top, top);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_DOUBLE_EQ(list.contentRect().top, top + 60.0);
}

} // namespace

namespace {

class ThumbClickSignalsTest : public ThumbInputTest {};

TEST_F(ThumbClickSignalsTest, DoubleClickAndContextMenuReportItemUnderMouse) {
    fill(3);
    QSignalSpy doubleSpy(&list, &VLImgThumb::itemDoubleClicked);
    // The name is both a signal with an index and the inherited event handler, so the overload has
    // to be picked.
    QSignalSpy menuSpy(&list, qOverload<int>(&VLImgThumb::contextMenuEvent));
    QEvent enter(QEvent::Enter); // the hit test answers only while the mouse is inside
    QApplication::sendEvent(&list, &enter);
    QTest::mouseDClick(&list, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    ASSERT_FALSE(doubleSpy.isEmpty());
    // The last signal is read, so the test does not depend on how many a double click sends.
    EXPECT_EQ(doubleSpy.last().at(0).toInt(), 1);
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, centreOf(2), list.mapToGlobal(centreOf(2)));
    QApplication::sendEvent(&list, &onItem);
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, QPoint(420, 590), list.mapToGlobal(QPoint(420, 590)));
    QApplication::sendEvent(&list, &onEmpty);
    ASSERT_EQ(menuSpy.size(), 2);
    EXPECT_EQ(menuSpy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(menuSpy.at(1).at(0).toInt(), -1);
}

TEST_F(ThumbClickSignalsTest, CtrlWheelZooms) {
    fill(2);
    // Ctrl is pressed as a key and also set on the wheel event, as with a real keyboard.
    QTest::keyPress(&list, Qt::Key_Control, Qt::ControlModifier);
    QWheelEvent wheel(QPointF(50, 50), list.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list, &wheel);
    QTest::keyRelease(&list, Qt::Key_Control, Qt::NoModifier);
    // One notch takes the default 120 up to 144.
    EXPECT_EQ(list.itemSize(), 144);
}

} // namespace
