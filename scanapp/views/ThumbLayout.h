#pragma once

#include "ScrollRect.h"

#include <QRect>

// How the page list lays its items out: one row, one column, or a grid that wraps at the widget's
// width. Any number other than a row's or a column's is a grid.
enum class ThumbLayoutType { Row = 0, Column = 1, Grid = 2 };

// Layout arithmetic of the page list: pure functions over the list's numbers.
namespace thumb_layout {

struct LayoutResult {
    int width = 0;
    int height = 0;
    bool hBar = false;
    bool vBar = false;
};

// Nearest integer, halves away from zero.
int roundAway(double value);

LayoutResult computeLayout(int W, int H, int g, int B, int s, int c, ThumbLayoutType type, int n);
void clampContent(int W, int H, int B, ThumbLayoutType type, bool hBar, bool vBar, bool valid,
                  ScrollRect& rect);

// Column count of a grid whose content width is the given one.
int gridColumns(double contentWidth, int g, int s);

// Slider rectangle along one bar: widget width/height W (along the bar), bar thickness B, whether the
// other bar is shown, minimum length m, scroll offset (left or top) and content length.
// Answers start (relative to the end of the first button) and length.
struct SliderSpan {
    int start = 0;
    int length = 0;
};
SliderSpan sliderSpan(int along, int B, bool otherBar, int m, double offset, double contentLength);

} // namespace thumb_layout
