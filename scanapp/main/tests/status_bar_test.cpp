// The status bar widget: its five setters and the double click on the status text.
#include "Widget_StatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>

#include <functional>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct StatusBarFixture : ::testing::Test {
    QStatusBar bar;
    QAction zoomIn{"in", nullptr};
    QAction zoomOut{"out", nullptr};
    Widget_StatusBar* widget = new Widget_StatusBar(&zoomIn, &zoomOut, &bar);
};

TEST_F(StatusBarFixture, StartsWithTheCaptionsUntilValuesArrive) {
    EXPECT_EQ(widget->pageText(), "page");
    EXPECT_EQ(widget->sizeText(), "size");
    EXPECT_EQ(widget->mousePosText(), "mousePos");
    EXPECT_EQ(widget->zoomText(), "zoom");
}

TEST_F(StatusBarFixture, FormatsEachValue) {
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
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(StatusBarFixture, ErrorTextTurnsRedAndBackToBlack) {
    auto* label = widget->findChild<QLabel*>("lbl_devSts");
    ASSERT_NE(label, nullptr);
    widget->setStatus("lost", true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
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
    QApplication::sendEvent(page, &onPage);
    EXPECT_EQ(spy.count(), 0);
    QMouseEvent onStatus(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(status, &onStatus);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
