#pragma once

#include "ScrollRect.h"

#include <QPoint>
#include <QPointF>

// Arithmetic of the page viewer: where the picture lies, which bars show, the zoom steps and the
// pixel under the mouse. Pure functions over the viewer's numbers.
// The picture's rectangle (a ScrollRect) is where the whole picture is drawn, in widget coordinates;
// the scale is its width / image width.
namespace view_geometry {

struct Size {
    double width = 0;
    double height = 0;
};

struct Bars {
    bool h = false;
    bool v = false;
};

// Smallest width and height of a valid picture rectangle.
constexpr double kMinShown = 0.001;
// The largest zoom, in times the image size.
constexpr double kMaxZoom = 20.0;
// One zoom step as a factor.
constexpr double kZoomFactor = 1.2;

// Fits a W × H image into a w × h widget, centred, never enlarged.
ScrollRect fit(int w, int h, int W, int H);

// Keeps the picture from leaving a gap at one side while it overflows at the other, and centres it
// along an axis where it fits. s is the bar thickness.
void clamp(ScrollRect& rect, int w, int h, int s, bool hBar, bool vBar);

// Which bars a shown size (sw, sh) needs in a w × h widget with bars of thickness s.
Bars barsFor(double sw, double sh, int w, int h, int s, bool enabled);

// The picture resized to (sw, sh): the image point under the anchor stays under it, or the centre
// stays without one. A size below the minimum makes the rectangle invalid and zero.
ScrollRect resized(const ScrollRect& rect, double sw, double sh, const QPointF* anchor);

// Next size of a zoom step from the shown size (cw, ch) of a W × H image; additive (1 % of the image,
// at least a pixel) when only Ctrl is held, else the factor 1.2. False when no step is possible: the
// picture is at 20 times already (zoom in) or at the fit size (zoom out, floor (fw, fh)).
bool zoomInSize(double cw, double ch, int W, int H, bool additive, Size* out);
bool zoomOutSize(double cw, double ch, int W, int H, double fw, double fh, bool additive, Size* out);

// Shown size and vertical bar of a picture fitted to the widget width.
struct WidthFit {
    Size size;
    bool vBar = false;
};
WidthFit fitWidth(int w, int h, int W, int H, int s, bool barsEnabled);

// Image pixel under a widget point; false when the point lies outside the image.
bool pixelAt(const ScrollRect& rect, int W, int H, const QPoint& point, QPoint* pixel);

} // namespace view_geometry
