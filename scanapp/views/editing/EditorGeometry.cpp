#include "EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Direction from a to b in radians, as the editor has always measured it: straight down is +90
// degrees, straight up (and a = b) -90 degrees.
double arrowDirection(const QPointF& a, const QPointF& b) {
    if (a.x() == b.x()) return b.y() > a.y() ? kPi / 2 : -kPi / 2;
    if (b.x() < a.x() && std::fabs(a.y() - b.y()) < 1e-6) return kPi;
    double angle = std::atan((b.y() - a.y()) / (b.x() - a.x()));
    if (b.x() < a.x() && b.y() < a.y()) angle -= kPi;
    if (b.x() < a.x() && b.y() > a.y()) angle += kPi;
    return angle;
}

} // namespace

QPolygonF arrowOutline(const QPointF& tail, const QPointF& tip) {
    const double length = std::hypot(tip.x() - tail.x(), tip.y() - tail.y());
    const double angle = arrowDirection(tail, tip);
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // A point given along (u) and across (v) the arrow, rounded to single precision.
    auto place = [&](double u, double v) {
        return QPointF(float(tail.x() + u * cosA - v * sinA), float(tail.y() + u * sinA + v * cosA));
    };
    QPolygonF outline;
    outline << tip << place(length - 25, -15) << place(length - 22, -10) << tail << place(length - 22, 10)
            << place(length - 25, 15) << tip;
    return outline;
}

float editorFitScale(const QSizeF& viewSize, const QSizeF& pictureSize) {
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0) return 1.0f;
    const float byWidth = float(viewSize.width() - 5) / float(pictureSize.width());
    const float byHeight = float(viewSize.height() - 5) / float(pictureSize.height());
    return std::min(byWidth, byHeight);
}

int editorZoomIndexForScale(float scale) {
    const int last = int(kEditorZoomFactors.size()) - 1;
    if (scale > kEditorZoomFactors[last]) return last + 1;
    for (int index = 0; index <= last; ++index)
        if (kEditorZoomFactors[index] > scale) return index;
    return last;
}
