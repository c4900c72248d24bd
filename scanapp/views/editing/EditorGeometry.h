// Geometry of the annotation editor without widgets: the arrow outline and the zoom steps.
#pragma once

#include <QPolygonF>
#include <QSizeF>

#include <array>

// View scales of the zoom steps, smallest first.
constexpr std::array<float, 14> kEditorZoomFactors = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f,
                                                      1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 4.0f, 6.0f};
constexpr int kEditorZoomStartIndex = 7; // 1:1

// The filled arrow from the tail to the tip: tip, barb, shoulder, tail, shoulder, barb. A thin wedge
// from the tail widening to 20 pixels at 22 before the tip, with barbs 30 wide at 25 before it.
QPolygonF arrowOutline(const QPointF& tail, const QPointF& tip);

// Scale that fits a picture into a view, keeping 5 pixels free in each direction.
float editorFitScale(const QSizeF& viewSize, const QSizeF& pictureSize);

// Zoom index after a fit to this scale: the first step whose factor is larger, the last step for a
// scale of exactly the largest factor, and one past the last step for a larger scale.
int editorZoomIndexForScale(float scale);
