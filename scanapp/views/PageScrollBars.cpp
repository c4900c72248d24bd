/*
 * Works out where the parts of two self-drawn scroll bars lie, which part a point hits, how far a
 * slider drag moves the content, and how the parts are painted. The object stores only the look;
 * size and scroll position come in with each call as a ScrollBarFrame, so painting and hit testing
 * agree only when given the same frame. Plain colours take the place of absent pictures. The part
 * codes of each bar are four consecutive numbers starting with its track, and the hot and pushed
 * logic depends on that.
 */
#include "PageScrollBars.h"

#include "ThumbLayout.h"

#include <QPainter>

namespace {

const QRgb kTrack = 0xFFDCDCDC;
// Indexed by the state values of the enum below, as are the slider pictures, so the order must
// stay normal, hot, pushed.
const QRgb kSlider[3] = {0xFFB4B4B4, 0xFF8C8C8C, 0xFF646464};
const QRgb kArrow[3] = {0xFFDCDCDC, 0xFFB4B4B4, 0xFF8C8C8C};
const QRgb kCornerColour = 0xFFFFFFFF;

enum { kNormal = 0, kHot = 1, kPushed = 2 };

} // namespace

// ---- look ----

void PageScrollBars::takePicture(std::unique_ptr<QImage>& slot, QRect* stretch, const QImage* image,
                                 const StretchRect* rect) {
    if (!image) {
        slot.reset();
    } else {
        // QImage::copy makes a deep copy, so the bars don't depend on the caller's image staying
        // alive or unchanged.
        auto copy = std::make_unique<QImage>(image->copy());
        if (!copy->isNull()) slot = std::move(copy);
    }
    // Reached even if the new copy was discarded; the rectangle is then checked against the old
    // picture that stayed in the slot. With an empty slot the stretch keeps its old value, which
    // paint reads only beside a picture.
    if (!stretch || !slot) return;
    const int w = slot->width();
    const int h = slot->height();
    // Here right and bottom are exclusive edges: in a picture 30 wide, left 10 and right 20 give a
    // stretch 10 wide, and right may be as large as 30. An empty or inverted rectangle also falls
    // back to the whole picture.
    if (rect && rect->left >= 0 && rect->top >= 0 && rect->right <= w && rect->bottom <= h &&
        rect->left < rect->right && rect->top < rect->bottom) {
        *stretch = QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    } else {
        *stretch = QRect(0, 0, w, h);
    }
}

void PageScrollBars::setCorner(const QImage* image) {
    // A null stretch skips the rectangle step, as the corner and the arrows are scaled whole into
    // their squares.
    takePicture(corner_, nullptr, image, nullptr);
}

void PageScrollBars::setHTrack(const QImage* image, const StretchRect* rect) {
    takePicture(hTrack_.image, &hTrack_.stretch, image, rect);
}

void PageScrollBars::setVTrack(const QImage* image, const StretchRect* rect) {
    takePicture(vTrack_.image, &vTrack_.stretch, image, rect);
}

void PageScrollBars::setArrow(Arrow arrow, const QImage* normal, const QImage* hot, const QImage* push) {
    // Each arrow has three slots in state order. Up is 2, so its pictures sit at 6, 7 and 8; paint
    // uses the same formula.
    const int first = 3 * int(arrow);
    takePicture(arrows_[first], nullptr, normal, nullptr);
    takePicture(arrows_[first + 1], nullptr, hot, nullptr);
    takePicture(arrows_[first + 2], nullptr, push, nullptr);
}

void PageScrollBars::setSlider(LookPicture (&slider)[3], std::array<const QImage*, 3> images,
                               std::array<const StretchRect*, 3> rects) {
    for (size_t state = 0; state < 3; ++state)
        takePicture(slider[state].image, &slider[state].stretch, images[state], rects[state]);
}

void PageScrollBars::setHSlider(std::array<const QImage*, 3> images,
                                std::array<const StretchRect*, 3> rects) {
    setSlider(hSlider_, images, rects);
}

void PageScrollBars::setVSlider(std::array<const QImage*, 3> images,
                                std::array<const StretchRect*, 3> rects) {
    setSlider(vSlider_, images, rects);
}

// ---- geometry ----

QRect PageScrollBars::hBarRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    // With both bars shown, each stops short of the corner square: a width of 200 and a thickness
    // of 10 leave 190 for this bar.
    return QRect(0, f.height - s, f.vShown ? f.width - s : f.width, s);
}

QRect PageScrollBars::leftButtonRect(const ScrollBarFrame& f) const {
    return QRect(0, f.height - scrollSize_, scrollSize_, scrollSize_);
}

QRect PageScrollBars::rightButtonRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    // Moves in by one square to make room for the corner: at width 200 and thickness 10 it starts
    // at 180 rather than 190.
    return QRect(f.vShown ? f.width - 2 * s : f.width - s, f.height - s, s, s);
}

QRect PageScrollBars::vBarRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    return QRect(f.width - s, 0, s, f.hShown ? f.height - s : f.height);
}

QRect PageScrollBars::topButtonRect(const ScrollBarFrame& f) const {
    return QRect(f.width - scrollSize_, 0, scrollSize_, scrollSize_);
}

QRect PageScrollBars::bottomButtonRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    return QRect(f.width - s, f.hShown ? f.height - 2 * s : f.height - s, s, s);
}

// Doesn't look at the shown flags, so callers must check that both bars are shown.
QRect PageScrollBars::cornerRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    return QRect(f.width - s, f.height - s, s, s);
}

QRect PageScrollBars::hSliderRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    const thumb_layout::SliderSpan span =
        thumb_layout::sliderSpan(f.width, s, f.vShown, minSliderLength_, f.left, f.contentWidth);
    // The span's start is counted from the end of the first button, so one button length is added
    // to get widget coordinates.
    return QRect(s + span.start, f.height - s, span.length, s);
}

QRect PageScrollBars::vSliderRect(const ScrollBarFrame& f) const {
    const int s = scrollSize_;
    const thumb_layout::SliderSpan span =
        thumb_layout::sliderSpan(f.height, s, f.hShown, minSliderLength_, f.top, f.contentHeight);
    return QRect(f.width - s, s + span.start, s, span.length);
}

int PageScrollBars::partAt(const ScrollBarFrame& f, const QPoint& point) const {
    if (f.hShown) {
        // The first match wins. The bar's rectangle also covers its slider and buttons, so testing
        // it earlier would report the track for all of them.
        const std::pair<QRect, int> parts[] = {{hSliderRect(f), kHSlider},
                                               {leftButtonRect(f), kLeftButton},
                                               {rightButtonRect(f), kRightButton},
                                               {hBarRect(f), kHTrack}};
        for (const auto& candidate : parts)
            if (candidate.first.contains(point)) return candidate.second;
    }
    if (f.vShown) {
        const std::pair<QRect, int> parts[] = {{vSliderRect(f), kVSlider},
                                               {topButtonRect(f), kUpButton},
                                               {bottomButtonRect(f), kDownButton},
                                               {vBarRect(f), kVTrack}};
        for (const auto& candidate : parts)
            if (candidate.first.contains(point)) return candidate.second;
    }
    if (f.hShown && f.vShown && cornerRect(f).contains(point)) return kCorner;
    return kNoPart;
}

double PageScrollBars::sliderDragDistance(const ScrollBarFrame& f, bool horizontal, int moved) const {
    const int s = scrollSize_;
    const int along = horizontal ? f.width : f.height;
    const bool otherBar = horizontal ? f.vShown : f.hShown;
    // The track is what lies between the two buttons, less the corner if the other bar is shown:
    // 200 pixels with thickness 10 leave 180, or 170 with the corner.
    const double track = otherBar ? along - 3 * s : along - 2 * s;
    const double visible = otherBar ? along - s : along;
    const double length = horizontal ? f.contentWidth : f.contentHeight;
    const double offset = horizontal ? f.left : f.top;
    // A degenerate bar (no content, no track) moves nothing rather than dividing by zero.
    if (length <= 0 || track <= 0) return 0;
    // The offset is negative once the content is scrolled, so negating it gives a start inside the
    // track. The length before any minimum is applied decides which scale the drag uses.
    const int naturalStart = thumb_layout::roundAway(-offset * track / length);
    const int naturalLength = thumb_layout::roundAway((visible - offset) * track / length) - naturalStart;
    // A proportional slider uses the plain ratio: visible 200, track 180 and content 900 give a
    // length of 40, and 10 pixels of drag move 50. A slider raised to the minimum has less room to
    // travel, so the scale below spreads the hidden content over the free track instead; otherwise
    // the end of the track would not match the end of the content.
    if (naturalLength >= minSliderLength_) return moved * length / track;
    // A minimum-length slider that fills its whole track cannot move: no division by a zero or
    // negative free length.
    if (track > minSliderLength_) return moved * (length - visible) / (track - minSliderLength_);
    return 0;
}

// ---- painting ----

void PageScrollBars::drawNinePatch(QPainter& painter, const QRect& target, const QImage& picture,
                                   const QRect& stretch) {
    const int pw = picture.width();
    const int ph = picture.height();
    // The borders can't keep their size in a target smaller than both together, and the middle
    // would get a negative size, so the picture is scaled whole.
    if (target.width() < pw - stretch.width() || target.height() < ph - stretch.height()) {
        painter.drawImage(target, picture);
        return;
    }
    // May be negative, in which case only the middle shrinks. For a picture 30 wide with a stretch
    // of 10 at x 10 and a target 50 wide, dw is 20: the columns start at 0, 10 and 40 and are 10,
    // 30 and 10 wide.
    const int dw = target.width() - pw;
    const int dh = target.height() - ph;
    const int srcX[3] = {0, stretch.x(), stretch.x() + stretch.width()};
    const int srcW[3] = {stretch.x(), stretch.width(), pw - stretch.x() - stretch.width()};
    const int dstX[3] = {target.x(), target.x() + stretch.x(),
                         target.x() + stretch.x() + stretch.width() + dw};
    const int dstW[3] = {stretch.x(), stretch.width() + dw, pw - stretch.x() - stretch.width()};
    const int srcY[3] = {0, stretch.y(), stretch.y() + stretch.height()};
    const int srcH[3] = {stretch.y(), stretch.height(), ph - stretch.y() - stretch.height()};
    const int dstY[3] = {target.y(), target.y() + stretch.y(),
                         target.y() + stretch.y() + stretch.height() + dh};
    const int dstH[3] = {stretch.y(), stretch.height() + dh, ph - stretch.y() - stretch.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A stretch part touching the picture's edge leaves a border strip of size zero, which
            // has nothing to draw.
            if (srcW[column] <= 0 || srcH[row] <= 0) continue;
            painter.drawImage(QRect(dstX[column], dstY[row], dstW[column], dstH[row]), picture,
                              QRect(srcX[column], srcY[row], srcW[column], srcH[row]));
        }
    }
}

// Only the pressed part itself is pushed; a press or hover anywhere in a bar makes its other parts
// hot. With kLeftButton pressed, the horizontal slider and right button are hot, while the
// vertical bar stays normal unless hovered. The corner's code lies outside both ranges.
int PageScrollBars::stateOf(int part, int firstPart, int pressedPart, int hoverPart) const {
    if (pressedPart == part) return kPushed;
    const bool pressedInBar = pressedPart >= firstPart && pressedPart < firstPart + 4;
    const bool hoverInBar = hoverPart >= firstPart && hoverPart < firstPart + 4;
    return pressedInBar || hoverInBar ? kHot : kNormal;
}

void PageScrollBars::paint(QPainter& painter, const ScrollBarFrame& f, int pressedPart, int hoverPart) const {
    auto drawButton = [&](const QRect& rect, Arrow arrow, int part, int firstPart) {
        const int state = stateOf(part, firstPart, pressedPart, hoverPart);
        const QImage* picture = arrows_[3 * int(arrow) + state].get();
        if (picture) {
            painter.drawImage(rect, *picture);
        } else {
            painter.fillRect(rect, QColor::fromRgba(kArrow[state]));
        }
    };
    auto drawStretched = [&](const QRect& rect, const LookPicture& look, QRgb colour) {
        if (look.image) {
            drawNinePatch(painter, rect, *look.image, look.stretch);
        } else {
            painter.fillRect(rect, QColor::fromRgba(colour));
        }
    };
    if (f.hShown) {
        // The track goes first because it fills the whole bar; drawn later, it would cover the
        // buttons and the slider.
        drawStretched(hBarRect(f), hTrack_, kTrack);
        drawButton(leftButtonRect(f), Arrow::Left, kLeftButton, kHTrack);
        drawButton(rightButtonRect(f), Arrow::Right, kRightButton, kHTrack);
        const int state = stateOf(kHSlider, kHTrack, pressedPart, hoverPart);
        drawStretched(hSliderRect(f), hSlider_[state], kSlider[state]);
    }
    if (f.vShown) {
        drawStretched(vBarRect(f), vTrack_, kTrack);
        drawButton(topButtonRect(f), Arrow::Up, kUpButton, kVTrack);
        drawButton(bottomButtonRect(f), Arrow::Down, kDownButton, kVTrack);
        const int state = stateOf(kVSlider, kVTrack, pressedPart, hoverPart);
        drawStretched(vSliderRect(f), vSlider_[state], kSlider[state]);
    }
    // Fills the square that both bars leave free when they are shown together.
    if (f.hShown && f.vShown) {
        if (corner_) {
            painter.drawImage(cornerRect(f), *corner_);
        } else {
            painter.fillRect(cornerRect(f), QColor::fromRgba(kCornerColour));
        }
    }
}
