// The status bar widget: its five setters and the double click on the status text.
#include "Widget_StatusBar.h"

#include "shared/ElidedLabel.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <functional>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Checks a Widget_StatusBar placed in a real QStatusBar: the text each setter produces, the signal
// for a double click, and the layout when a status is too long. Values go in through the setters
// and are read back through the widget's getters, or from child labels found by object name where
// colour, size or events matter. Each test gets a fresh widget, so the start captions are not
// affected by values set in another test.
struct StatusBarFixture : ::testing::Test {
    QStatusBar bar;
    QAction zoomIn{"in", nullptr};
    QAction zoomOut{"out", nullptr};
    // Initialised last because it takes the addresses of the members above. The bar is its parent
    // and deletes it.
    Widget_StatusBar* widget = new Widget_StatusBar(&zoomIn, &zoomOut, &bar);
};

TEST_F(StatusBarFixture, StartsWithTheCaptionsUntilValuesArrive) {
    EXPECT_EQ(widget->pageText(), "page");
    EXPECT_EQ(widget->sizeText(), "size");
    EXPECT_EQ(widget->mousePosText(), "mousePos");
    EXPECT_EQ(widget->zoomText(), "zoom");
}

TEST_F(StatusBarFixture, FormatsEachValue) {
    // The page index counts from 0 and is shown from 1: index 2 of 7 gives 3/7, and index -1 with
    // no pages gives 0/0. The zoom is cut, not rounded: 0.999 gives 99%.
    struct Case {
        std::function<void()> set;
        std::function<QString()> read;
        const char* expected;
    } cases[] = {
        {[&] { widget->setPage(0, -1); }, [&] { return widget->pageText(); }, "0/0"},
        {[&] { widget->setPage(7, 2); }, [&] { return widget->pageText(); }, "3/7"},
        {[&] { widget->setImageSize(2480, 3508, 24); }, [&] { return widget->sizeText(); }, "2480*3508*24"},
        {[&] { widget->setMousePos(-3, 41); }, [&] { return widget->mousePosText(); }, "X:-3, Y:41"},
        {[&] { widget->setZoom(0.999); }, [&] { return widget->zoomText(); }, "99%"},
        {[&] { widget->setZoom(0); }, [&] { return widget->zoomText(); }, "0%"},
        {[&] { widget->setZoom(20.0); }, [&] { return widget->zoomText(); }, "2000%"},
    };
    for (const Case& c : cases) {
        c.set();
        // Each text is read right after its own setter, before a later row overwrites the same
        // label.
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(StatusBarFixture, ErrorTextTurnsRedAndBackToBlack) {
    auto* label = widget->findChild<QLabel*>("lbl_devSts");
    ASSERT_NE(label, nullptr);
    widget->setStatus("lost", true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Errors and ordinary texts share one label, so the red must be taken back by the next
    // ordinary status.
    widget->setStatus("fine", false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(widget->statusText(), "fine");
}

TEST_F(StatusBarFixture, OnlyADoubleClickOnTheStatusTextIsReported) {
    QSignalSpy spy(widget, &Widget_StatusBar::statusInfoDblClick);
    auto* status = widget->findChild<QLabel*>("lbl_devSts");
    auto* page = widget->findChild<QLabel*>("lbl_page");
    QMouseEvent onPage(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    // The event goes straight to the label, so the bar need not be shown. The page label comes
    // first and must leave the count at 0, so the 1 below belongs to the status label alone.
    QApplication::sendEvent(page, &onPage);
    EXPECT_EQ(spy.count(), 0);
    QMouseEvent onStatus(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(status, &onStatus);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(StatusBarFixture, ALongStatusIsShortenedInTheMiddleAndNeverWidensTheBar) {
    bar.resize(700, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Taken before the long text is set, as is the width of the zoom bar, to have something to
    // compare with.
    const int smallest = bar.minimumSizeHint().width();
    auto* zoomBar = widget->findChild<QToolBar*>();
    ASSERT_NE(zoomBar, nullptr);
    const int zoomWidth = zoomBar->width();
    auto* label = widget->findChild<ElidedLabel*>("lbl_devSts");
    ASSERT_NE(label, nullptr);
    // 27 + 300 + 14 = 341 characters, far more than 700 pixels can show.
    const QString text = "Could not write /home/user/" + QString(300, 'x') + "/VLScan001.jpg";
    widget->setStatus(text, true);
    // Lets the pending layout requests run, so the widths below are those after the new text.
    QApplication::processEvents();
    EXPECT_EQ(bar.minimumSizeHint().width(), smallest);
    EXPECT_EQ(bar.width(), 700);
    EXPECT_EQ(widget->statusText(), text) << "the whole text is kept";
    EXPECT_EQ(zoomBar->width(), zoomWidth) << "the zoom buttons keep their room";
    EXPECT_LE(label->width(), 700);
    ASSERT_TRUE(label->isElided());
    // Shortening in the middle keeps both ends readable: what failed at the start and the file
    // type at the end, with the ellipsis character U+2026 between.
    EXPECT_TRUE(label->shownText().startsWith("Could")) << label->shownText().toStdString();
    EXPECT_TRUE(label->shownText().endsWith(".jpg")) << label->shownText().toStdString();
    EXPECT_TRUE(label->shownText().contains(QChar(0x2026)));

    // The whole text in the tool tip.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    // The tool tip event is sent by hand instead of waiting for the mouse to rest on the label.
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), text);
    QToolTip::hideText();

    widget->setStatus("Ready", false);
    QApplication::processEvents();
    EXPECT_FALSE(label->isElided());
    EXPECT_EQ(label->shownText(), "Ready");
}

} // namespace
