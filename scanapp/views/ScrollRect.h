#pragma once

// Where the scrolled content of a page widget lies, in widget coordinates: the page list's laid-out
// items, the viewer's whole picture. Left and top are 0 or negative when scrolled. Not valid while
// nothing is laid out (an empty list, no picture, a widget too small).
struct ScrollRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool valid = false;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    void moveBy(double dx, double dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};
