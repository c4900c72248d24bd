/*
 * Works out in doubles where the picture lies and how large it is shown, so fractions survive
 * repeated zooming. A typical path takes a target size from a zoom step or a fit, asks barsFor
 * which bars it needs, moves the rectangle with resized and settles it with clamp. Nothing is
 * stored between calls, and an impossible input yields an invalid rectangle or false.
 */
#include "ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace view_geometry {

namespace {

ScrollRect invalidRect() {
    return ScrollRect{};
}

bool tooSmall(double width, double height) {
    return width < kMinShown || height < kMinShown;
}

// One axis of the clamp: centred where it fits, else no gap at the far end, then none at the near end.
void clampAxis(double& low, double& high, double visible) {
    // With 100 visible, -50..60 becomes -10..100. The far-end shift leaves low negative, so at
    // most one of the two shifts applies.
    const double length = high - low;
    if (visible >= length) {
        low = (visible - length) / 2;
        high = low + length;
        return;
    }
    if (high < visible) {
        high = visible;
        low = visible - length;
    }
    if (low > 0) {
        low = 0;
        high = length;
    }
}

} // namespace

ScrollRect fit(int w, int h, int W, int H) {
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return invalidRect();
    ScrollRect rect;
    if (W <= w && H <= h) {
        rect.left = (w - W) / 2.0;
        rect.top = (h - H) / 2.0;
        rect.right = rect.left + W;
        // Comparing cross products finds the limiting side, in double so that large sizes cannot
        // overflow int. A 400 × 400 image in a 200 × 100 widget gives 40000 < 80000: height
        // limits, and the picture spans 50..150.
        rect.bottom = rect.top + H;
    } else if (double(h) * W < double(w) * H) {
        const double shownWidth = double(h) * W / H;
        rect.left = (w - shownWidth) / 2;
        rect.right = rect.left + shownWidth;
        rect.top = 0;
        rect.bottom = h;
    } else {
        const double shownHeight = double(w) * H / W;
        rect.left = 0;
        rect.right = w;
        rect.top = (h - shownHeight) / 2;
        rect.bottom = rect.top + shownHeight;
    }
    if (tooSmall(rect.width(), rect.height())) return invalidRect();
    rect.valid = true;
    return rect;
}

// A vertical bar takes its thickness from the width and a horizontal one from the height, hence
// the crossed flags.
void clamp(ScrollRect& rect, int w, int h, int s, bool hBar, bool vBar) {
    if (!rect.valid) return;
    clampAxis(rect.left, rect.right, vBar ? w - s : w);
    clampAxis(rect.top, rect.bottom, hBar ? h - s : h);
}

Bars barsFor(double sw, double sh, int w, int h, int s, bool enabled) {
    Bars bars;
    if (!enabled) return bars;
    // One bar can force the other by taking room. In a 100 × 100 widget with s = 10, a 120 × 95
    // picture needs both, since 95 > 90.
    if (sw > w) {
        bars.h = true;
        bars.v = sh > h - s;
    } else if (sh > h) {
        bars.v = true;
        bars.h = sw > w - s;
    }
    return bars;
}

ScrollRect resized(const ScrollRect& rect, double sw, double sh, const QPointF* anchor) {
    if (!rect.valid) return rect;
    if (sw <= 0 || sh <= 0) return invalidRect();
    ScrollRect next = rect;
    // The distance from anchor to edge grows with the size: left 0, width 100, anchor 30 and new
    // width 200 give left -30, so the point at 30 % is still at 30. The result is not clamped
    // here.
    if (anchor && rect.width() > 0 && rect.height() > 0) {
        next.left = anchor->x() - (anchor->x() - rect.left) * sw / rect.width();
        next.top = anchor->y() - (anchor->y() - rect.top) * sh / rect.height();
    } else {
        next.left = (rect.left + rect.right) / 2 - sw / 2;
        next.top = (rect.top + rect.bottom) / 2 - sh / 2;
    }
    next.right = next.left + sw;
    next.bottom = next.top + sh;
    if (tooSmall(next.width(), next.height())) return invalidRect();
    return next;
}

bool zoomInSize(double cw, double ch, int W, int H, bool additive, Size* out) {
    if (W <= 0 || H <= 0) return false;
    const double mw = kMaxZoom * W;
    const double mh = kMaxZoom * H;
    if (std::fabs(mw - cw) <= kMinShown && std::fabs(mh - ch) <= kMinShown) return false;
    Size next;
    if (additive) {
        next.width = cw + std::max(1.0, 0.01 * W);
        next.height = ch + std::max(1.0, 0.01 * H);
    } else {
        next.width = kZoomFactor * cw;
        next.height = kZoomFactor * ch;
    }
    // Snaps both sides together to the maximum when either would reach it or the rounded
    // percentage already equals it. For W = 1000, a step to 19996 rounds to 2000 % and becomes
    // 20000.
    if (next.width - mw > -kMinShown || next.height - mh > -kMinShown ||
        std::lround(100 * next.width / W) == std::lround(100 * mw / W))
        next = Size{mw, mh};
    *out = next;
    return true;
}

bool zoomOutSize(double cw, double ch, int W, int H, double fw, double fh, bool additive, Size* out) {
    if (W <= 0 || H <= 0) return false;
    if (std::fabs(fw - cw) <= kMinShown && std::fabs(fh - ch) <= kMinShown) return false;
    Size next;
    if (additive) {
        next.width = cw - std::max(1.0, 0.01 * W);
        next.height = ch - std::max(1.0, 0.01 * H);
    } else {
        next.width = cw / kZoomFactor;
        next.height = ch / kZoomFactor;
    }
    // The fit size is the floor: with W = 1000 and fw = 500, a step from 550 to about 458 ends at
    // 500. A picture already smaller than the floor is brought up to it.
    if (next.width - fw < kMinShown || next.height - fh < kMinShown ||
        std::lround(100 * next.width / W) == std::lround(100 * fw / W))
        next = Size{fw, fh};
    *out = next;
    return true;
}

namespace {

// Unlike fit, this enlarges small images: 400 × 200 in an 800 × 600 widget becomes 800 × 400, up
// to the zoom limit.
Size widthFitSize(int w, int h, int W, int H) {
    const ScrollRect fitted = fit(w, h, W, H);
    const double fw = fitted.valid ? fitted.width() : 0;
    const double fh = fitted.valid ? fitted.height() : 0;
    return Size{std::min(std::max(fw, double(w)), kMaxZoom * W),
                std::min(std::max(fh, double(H) * w / W), kMaxZoom * H)};
}

} // namespace

WidthFit fitWidth(int w, int h, int W, int H, int s, bool barsEnabled) {
    WidthFit result;
    if (W <= 0 || H <= 0) return result;
    result.size = widthFitSize(w, h, W, H);
    // The bar narrows the picture and so lowers it, which may remove the need for the bar. A 100 ×
    // 105 image in a 100 × 100 widget with s = 10 shrinks to 90 × 94.5, so the bar is dropped and
    // 100 × 105 is returned.
    if (barsEnabled && result.size.height > h) {
        result.vBar = true;
        result.size = widthFitSize(w - s, h, W, H);
        if (result.size.height <= h) {
            result.vBar = false;
            result.size = widthFitSize(w, h, W, H);
        }
    }
    return result;
}

bool pixelAt(const ScrollRect& rect, int W, int H, const QPoint& point, QPoint* pixel) {
    if (!rect.valid || W <= 0 || H <= 0 || rect.width() <= 0 || rect.height() <= 0) return false;
    // With W = 100, left 10 and width 200, point 35 gives 12.5 and so pixel 12; point 210 gives
    // 100, which is outside. On false, *pixel is left as it was.
    const double x = std::trunc(W * std::trunc(point.x() - rect.left) / rect.width());
    const double y = std::trunc(H * std::trunc(point.y() - rect.top) / rect.height());
    if (x < 0 || x >= W || y < 0 || y >= H) return false;
    *pixel = QPoint(int(x), int(y));
    return true;
}

} // namespace view_geometry
