/*
 * Works out the page list's geometry from plain numbers, keeping no state. computeLayout gives the
 * content's size and the bars it needs; clampContent then holds the content within the room those
 * bars leave, and sliderSpan turns its scroll offset into a slider position.
 */
#include "ThumbLayout.h"

#include <algorithm>
#include <cmath>

namespace thumb_layout {

int roundAway(double value) {
    return static_cast<int>(std::round(value));
}

namespace {

// Needs n of at least 1. For room 350, g 10, s 100, c 20 and n 7, the pitch is 110, so 3 columns
// and 3 rows: 340 wide, 400 high.
void gridSize(int room, int g, int s, int c, int n, LayoutResult& r) {
    const int pitch = g + s;
    const int k = std::min(n, std::max(1, room / pitch));
    r.width = g + k * pitch;
    r.height = g + ((n - 1) / k + 1) * (pitch + c);
}

} // namespace

LayoutResult computeLayout(int W, int H, int g, int B, int s, int c, ThumbLayoutType type, int n) {
    LayoutResult r;
    if (n <= 0) return r;
    const int pitch = g + s;
    if (type == ThumbLayoutType::Row) {
        r.width = g + n * pitch;
        r.height = 2 * g + s + c;
    } else if (type == ThumbLayoutType::Column) {
        r.width = 2 * g + s;
        r.height = g + n * (pitch + c);
    } else {
        gridSize(W - g, g, s, c, n, r);
    }
    // One bar can call for the other. A vertical bar narrows the room, so a grid is laid out again
    // with perhaps fewer columns before its width is tested.
    if (r.height > H) {
        r.vBar = true;
        if (type != ThumbLayoutType::Row && type != ThumbLayoutType::Column)
            gridSize(W - g - B, g, s, c, n, r);
        r.hBar = r.width > W - B;
    } else if (r.width > W) {
        r.hBar = true;
        r.vBar = r.height > H - B;
    }
    return r;
}

namespace {

// The order matters: content shorter than the room is first pushed to the far edge, then back to
// 0, where it stays.
void clampAxis(double& low, double& high, double room) {
    const double length = high - low;
    if (high < room) {
        high = room;
        low = room - length;
    }
    if (low > 0) {
        low = 0;
        high = length;
    }
}

void centreAxis(double& low, double& high, double room) {
    const double length = high - low;
    low = (room - length) * 0.5;
    high = low + length;
}

} // namespace

void clampContent(int W, int H, int B, ThumbLayoutType type, bool hBar, bool vBar, bool valid,
                  ScrollRect& rect) {
    if (!valid) return;
    const double roomX = vBar ? W - B : W;
    const double roomY = hBar ? H - B : H;
    if (type == ThumbLayoutType::Row) {
        if (!vBar) {
            centreAxis(rect.top, rect.bottom, roomY);
        } else {
            clampAxis(rect.top, rect.bottom, roomY);
        }
        clampAxis(rect.left, rect.right, roomX);
    } else if (type == ThumbLayoutType::Column) {
        if (!hBar) {
            centreAxis(rect.left, rect.right, roomX);
        } else {
            clampAxis(rect.left, rect.right, roomX);
        }
        clampAxis(rect.top, rect.bottom, roomY);
    } else {
        clampAxis(rect.left, rect.right, roomX);
        clampAxis(rect.top, rect.bottom, roomY);
    }
}

// Reverses gridSize's width: (340 - 10) / 110 = 3.
int gridColumns(double contentWidth, int g, int s) {
    return roundAway((contentWidth - g) / (g + s));
}

SliderSpan sliderSpan(int along, int B, bool otherBar, int m, double offset, double contentLength) {
    SliderSpan span;
    if (contentLength <= 0) return span;
    const double track = otherBar ? along - 3 * B : along - 2 * B;
    const double visible = otherBar ? along - B : along;
    span.start = roundAway(-offset * track / contentLength);
    const int end = roundAway((visible - offset) * track / contentLength);
    span.length = end - span.start;
    // A slider lengthened to m travels only track - m, so its start is scaled to the scroll range
    // instead. With track 160, m 40 and range 800, offset -400 gives 60 and -800 gives 120, flush
    // with the track's end.
    if (span.length < m) {
        const double range = contentLength - visible;
        span.start = range > 0 ? roundAway(-offset * (track - m) / range) : 0;
        span.length = m;
    }
    return span;
}

} // namespace thumb_layout
