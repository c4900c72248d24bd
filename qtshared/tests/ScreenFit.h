// Whether a window fits the smallest screen the programs support, 1280 x 800: the smallest size its
// layout lets it take, with room for a window manager's frame and title bar, and the size it opens
// at. Shared by the window tests of the scanning application, the maintenance tool and the launcher.
#pragma once

#include <QApplication>
#include <QLayout>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace screenfit {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
// A window manager's frame around the window and its title bar above it.
constexpr int kFrameWidth = 10;
constexpr int kFrameHeight = 40;

// The smallest size the window can take: what it was given, what its layout needs.
inline QSize smallestSize(QWidget* window) {
    QSize smallest = window->minimumSize();
    if (QLayout* layout = window->layout())
        smallest = smallest.expandedTo(layout->totalMinimumSize());
    else
        smallest = smallest.expandedTo(window->minimumSizeHint());
    return smallest;
}

// Shows the window, checks its smallest and its opening size against the screen, and hides it.
// Full-screen windows take the screen they are on; only their smallest size is checked.
inline void expectFitsScreen(QWidget* window, const QString& name) {
    window->show();
    QApplication::processEvents();
    const QSize smallest = smallestSize(window);
    EXPECT_LE(smallest.width() + kFrameWidth, kScreenWidth) << name.toStdString() << ": smallest width";
    EXPECT_LE(smallest.height() + kFrameHeight, kScreenHeight) << name.toStdString() << ": smallest height";
    if (!window->isFullScreen()) {
        EXPECT_LE(window->width() + kFrameWidth, kScreenWidth) << name.toStdString() << ": opening width";
        EXPECT_LE(window->height() + kFrameHeight, kScreenHeight) << name.toStdString() << ": opening height";
    }
    window->hide();
}

} // namespace screenfit
