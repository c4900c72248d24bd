// Drops onto the page list: insertion positions, the drop signal and the scroll-bar slider drag.
#include "ThumbTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Sends drag, drop and mouse events straight to a shown page list, so each handler has finished
// before the next line reads the result. The tests of the drop signal call enter(), then moveTo()
// where a position is wanted, then dropAt(), and read the names and position from a signal spy.
// The position comes from the moves, not from the drop itself. The slider tests press on the
// slider, send a move with the button held, and compare the content's left edge. The pixel numbers
// of the fixture's tests rest on its 430 × 600 size and its text height of 0.
class ThumbDropTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list.resize(430, 600);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_EQ(list.setItemTextHeight(0), 0);
        mime.setUrls({QUrl::fromLocalFile("/tmp/dropped.png"), QUrl("http://example.invalid/x.png")});
    }

    void enter() {
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    }

    void moveTo(const QPoint& pos) {
        QDragMoveEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    }

    void dropAt(const QPoint& pos) {
        QDropEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    }

    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    // The drag events keep only a pointer to this data, so it has to live across the enter, the
    // moves and the drop.
    QMimeData mime;
};

TEST_F(ThumbDropTest, DropOnEmptyListDeliversPositionZeroAndAllNames) {
    QSignalSpy dropSpy(&list, &VLImgThumb::drop);
    enter();
    EXPECT_TRUE(list.isBusy());
    moveTo(QPoint(200, 200));
    dropAt(QPoint(200, 200));
    EXPECT_FALSE(list.isBusy());
    ASSERT_EQ(dropSpy.size(), 1);
    // A URL that is not a local file gives an empty name, kept in the list.
    EXPECT_EQ(dropSpy.at(0).at(1).toStringList(), (QStringList{"/tmp/dropped.png", QString()}));
    EXPECT_EQ(dropSpy.at(0).at(2).toInt(), 0);
}

struct DropCase {
    const char* name;
    QPoint contentPoint; // pointer in content coordinates
    // Index before which the pages would go, so 7 stands for the place after the last of seven.
    int position;
};

class DropPositions : public ThumbDropTest, public testing::WithParamInterface<DropCase> {};

// Grid of 7 pages, 3 columns of pitch 130 (item 120, gap 10), rows of pitch 130.
TEST_P(DropPositions, FindsInsertionIndex) {
    ASSERT_EQ(list.addItems(writePages(dir, 7), false), 0);
    enter();
    bool shown = false;
    QPoint p1;
    QPoint p2;
    const QPoint origin(thumb_layout::roundAway(list.contentRect().left),
                        thumb_layout::roundAway(list.contentRect().top));
    // The points count from the content's corner, hence the added origin. Item 4 covers x 140 to
    // 260 in the second row, so x = 200 is exactly its middle and already counts as the right
    // half: position 5. Right of a row's end the answer is the start of the next row, 3 for the
    // first row.
    EXPECT_EQ(list.dropPosition(GetParam().contentPoint + origin, &shown, &p1, &p2), GetParam().position);
    EXPECT_TRUE(shown);
    // Ends the drag begun by enter(), which would otherwise leave the list busy.
    dropAt(QPoint(5, 5));
}

INSTANTIATE_TEST_SUITE_P(Grid, DropPositions,
                         testing::Values(DropCase{"LeftHalfOfFirst", QPoint(20, 50), 0},
                                         DropCase{"RightHalfOfFirst", QPoint(100, 50), 1},
                                         DropCase{"RightOfRowEnd", QPoint(420, 50), 3},
                                         DropCase{"SecondRowMiddle", QPoint(200, 200), 5},
                                         DropCase{"RightOfLastRow", QPoint(300, 300), 7},
                                         DropCase{"BelowEverything", QPoint(50, 500), 7}),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ThumbDropTest, DropWithoutMoveDeliversMinusOne) {
    ASSERT_EQ(list.addItems(writePages(dir, 2), false), 0);
    QSignalSpy dropSpy(&list, &VLImgThumb::drop);
    enter();
    // No move came before, so no position has been worked out, and the drop point does not make up
    // for it.
    dropAt(QPoint(50, 50));
    ASSERT_EQ(dropSpy.size(), 1);
    EXPECT_EQ(dropSpy.at(0).at(2).toInt(), -1);
}

TEST_F(ThumbDropTest, DragLeaveEndsBusyState) {
    enter();
    QDragLeaveEvent leave;
    QApplication::sendEvent(&list, &leave);
    EXPECT_FALSE(list.isBusy());
}

TEST_F(ThumbDropTest, ShortSliderRunsWholeRangeOverFreeTrack) {
    ASSERT_EQ(list.setItemSize(60), 0);
    ASSERT_EQ(list.setMinScrollSliderLength(64), 0);
    ASSERT_EQ(list.setLayoutType(ThumbLayoutType::Row), 0);
    ASSERT_EQ(list.addItems(writePages(dir, 40), false), 0);
    // Brings the list back to its start, so that the drag has the whole range ahead of it.
    ASSERT_EQ(list.setCurrItem(0), 0);
    ASSERT_DOUBLE_EQ(list.contentRect().left, 0.0);
    const double width = list.contentRect().width(); // 10 + 40 × 70 = 2810: natural slider 54 < 64
    const QRect slider = list.hSliderRect();
    ASSERT_EQ(slider.width(), 64);
    // The slider can travel 410 − 64 = 346 pixels while the content has to travel 2810 − 430 =
    // 2380, almost 7 content pixels for each slider pixel.
    const int freeTrack = (430 - 2 * 10) - 64;
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, slider.center());
    const QPoint end = slider.center() + QPoint(freeTrack, 0);
    // A move changes no button, so the button argument is NoButton; the held left button goes in
    // the buttons argument.
    QMouseEvent move(QEvent::MouseMove, end, list.mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&list, &move);
    // At the far end the content's right edge meets the widget's: 430 − 2810 = −2380.
    EXPECT_DOUBLE_EQ(list.contentRect().left, 430.0 - width);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(list.isBusy());
}

} // namespace

namespace {

// A minimum slider as long as its whole track: dragging it must not scroll by an infinite amount.
TEST(ThumbSliderTrackTest, MinimumSliderFillingTrackDoesNotScroll) {
    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    list.resize(84, 200); // track 84 − 2 × 10 = 64, the minimum slider length
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.setItemSize(60), 0);
    ASSERT_EQ(list.setItemTextHeight(0), 0);
    ASSERT_EQ(list.setMinScrollSliderLength(64), 0);
    ASSERT_EQ(list.setLayoutType(ThumbLayoutType::Row), 0);
    ASSERT_EQ(list.addItems(writePages(dir, 3), false), 0);
    ASSERT_TRUE(list.hBarShown());
    const double left = list.contentRect().left;
    const QPoint start = list.hSliderRect().center();
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, start);
    // Towards the start of the content, the direction in which a list standing at its end still
    // has room to scroll.
    const QPoint end = start - QPoint(5, 0);
    QMouseEvent move(QEvent::MouseMove, end, list.mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&list, &move);
    EXPECT_DOUBLE_EQ(list.contentRect().left, left);
    // 10 + 3 × 70 = 220, wider than the 84 of the widget, so the bar is shown although its slider
    // cannot travel.
    EXPECT_DOUBLE_EQ(list.contentRect().width(), 220.0);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, end);
}

} // namespace
