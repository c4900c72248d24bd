// The image-processing side bar at the main window's right edge and the button that slides it in and
// out: both are the window's children, kept vertically centred at its right edge (the bar just
// outside while slid out).
#pragma once

class QPropertyAnimation;
class QPushButton;
class QWidget;
class Widget_Imgproc_SideBar;

class SideBarSlide {
public:
    // Makes the button and the bar (hidden) on the window.
    explicit SideBarSlide(QWidget* window);

    Widget_Imgproc_SideBar* bar() const { return bar_; }
    QPushButton* button() const { return button_; }
    bool isSlidIn() const { return slidIn_; }

    // Both placed at the window's right edge for its present size.
    void place();
    // The button's push: the bar and the button slide in (or out) together, the button's arrow turns.
    void slide();
    // Shown only while a page is shown; shown, both are above the viewer.
    void setVisible(bool shown);

private:
    QWidget* window_;
    QPushButton* button_;
    Widget_Imgproc_SideBar* bar_;
    QPropertyAnimation* barAnimation_;
    QPropertyAnimation* buttonAnimation_;
    bool slidIn_ = false;
};
