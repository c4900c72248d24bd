/*
 * Keeps one flag, slidIn_, that decides where the bar and its button stand: place() puts them
 * there at once, while slide() animates them to the opposite position and flips the flag. Widgets
 * and animations are children of the window, which deletes them.
 */
#include "SideBarSlide.h"

#include "views/Widget_Imgproc_SideBar.h"

#include <QPropertyAnimation>
#include <QPushButton>

SideBarSlide::SideBarSlide(QWidget* window)
    : window_(window), button_(new QPushButton(QStringLiteral("<<"), window)), bar_(nullptr),
      barAnimation_(nullptr), buttonAnimation_(nullptr) {
    button_->setGeometry(0, 0, 25, 50);
    button_->hide();
    bar_ = new Widget_Imgproc_SideBar(window);
    bar_->hide();
    barAnimation_ = new QPropertyAnimation(bar_, "geometry", window);
    buttonAnimation_ = new QPropertyAnimation(button_, "geometry", window);
    for (QPropertyAnimation* animation : {barAnimation_, buttonAnimation_}) {
        animation->setEasingCurve(QEasingCurve::InOutSine);
        animation->setDuration(600);
    }
}

void SideBarSlide::place() {
    const int w = window_->width();
    const int h = window_->height();
    // In a window 1000 wide, a bar 200 wide stands at 800 slid in and at 1000 slid out; the 25
    // wide button ends where the bar begins, so it stands at 775 or 975.
    const int barX = slidIn_ ? w - bar_->width() : w;
    bar_->move(barX, h / 2 - bar_->height() / 2);
    button_->move(barX - button_->width(), h / 2 - button_->height() / 2);
}

void SideBarSlide::slide() {
    const int w = window_->width();
    const int h = window_->height();
    const QSize bar = bar_->size();
    const int y = h / 2 - bar.height() / 2;
    auto buttonRect = [&](int x) {
        return QRect(x - button_->width(), h / 2 - button_->height() / 2, button_->width(),
                     button_->height());
    };
    const int from = slidIn_ ? w - bar.width() : w;
    const int to = slidIn_ ? w : w - bar.width();
    barAnimation_->setStartValue(QRect(from, y, bar.width(), bar.height()));
    barAnimation_->setEndValue(QRect(to, y, bar.width(), bar.height()));
    buttonAnimation_->setStartValue(buttonRect(from));
    buttonAnimation_->setEndValue(buttonRect(to));
    button_->setText(slidIn_ ? QStringLiteral("<<") : QStringLiteral(">>"));
    barAnimation_->start();
    buttonAnimation_->start();
    // Flipped last, because the start, the end and the arrow above are chosen from the old state.
    slidIn_ = !slidIn_;
}

void SideBarSlide::setVisible(bool shown) {
    bar_->setVisible(shown);
    button_->setVisible(shown);
    if (shown) {
        bar_->raise();
        button_->raise();
    }
}
