// The base of the paged widgets: the scroll bars' look setters, frame and presses.
#include "PagedWidget.h"

PagedWidget::PagedWidget(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {}

PagedWidget::~PagedWidget() = default;

// Built anew on each call, so the bars follow the current widget size and scroll position.
ScrollBarFrame PagedWidget::barFrame() const {
    ScrollBarFrame frame;
    frame.width = width();
    frame.height = height();
    frame.hShown = hBarShown_;
    frame.vShown = vBarShown_;
    frame.left = content_.left;
    frame.contentWidth = content_.width();
    frame.top = content_.top;
    frame.contentHeight = content_.height();
    return frame;
}

// Starts a press that dragSlider measures from and releaseBar ends.
void PagedWidget::pressBar(int part, const QPoint& pos) {
    pressedPart_ = part;
    sliderAnchor_ = pos;
}

bool PagedWidget::dragSlider(const QPoint& pos) {
    // False tells the caller that no slider is held and nothing was scrolled.
    if (pressedPart_ != kHSlider && pressedPart_ != kVSlider) return false;
    const bool horizontal = pressedPart_ == kHSlider;
    const int moved = horizontal ? pos.x() - sliderAnchor_.x() : pos.y() - sliderAnchor_.y();
    const double distance = bars_.sliderDragDistance(barFrame(), horizontal, moved);
    // The content moves against the slider: a drag to the right that yields a distance of 50
    // scrolls by -50.
    scrollContent(horizontal ? -distance : 0, horizontal ? 0 : -distance);
    // Each call handles only the movement since the previous one; with a fixed anchor, earlier
    // movement would be applied again.
    sliderAnchor_ = pos;
    return true;
}

void PagedWidget::releaseBar() {
    pressedPart_ = kNoPart;
    sliderAnchor_ = QPoint(-1, -1);
}

// Steps are content movements, so left and up are positive, right and down negative. Other part
// codes scroll nothing.
void PagedWidget::stepByArrow(int part, double stepX, double stepY) {
    if (part == kLeftButton) scrollContent(stepX, 0);
    if (part == kRightButton) scrollContent(-stepX, 0);
    if (part == kUpButton) scrollContent(0, stepY);
    if (part == kDownButton) scrollContent(0, -stepY);
}

// Shared by both number setters, which pass their range check and setter. The order of checks
// decides the code: busy gives 1, a value out of range 3, and held content 1, so a bad value
// reports 3 even while content is held. A refusal changes nothing.
int PagedWidget::setBarNumber(int value, bool (*valid)(int), void (PageScrollBars::*set)(int)) {
    if (isBusy()) return 1;
    if (!valid(value)) return 3;
    if (holdsContent()) return 1;
    (bars_.*set)(value);
    // Called after the new value is stored, so that it sees the changed bars.
    lookChanged();
    return 0;
}

int PagedWidget::setScrollSize(int size) {
    return setBarNumber(size, &PageScrollBars::validScrollSize, &PageScrollBars::setScrollSize);
}

int PagedWidget::setMinScrollSliderLength(int length) {
    return setBarNumber(length, &PageScrollBars::validMinSliderLength, &PageScrollBars::setMinSliderLength);
}

// Returns 1 when refused, with the old picture kept. A 0 doesn't prove that the picture was taken,
// since a null QImage is dropped without a report.
int PagedWidget::setNullScrollImage(const QImage* image) {
    if (lookRefused()) return 1;
    bars_.setCorner(image);
    lookChanged();
    return 0;
}

int PagedWidget::setHScrollImage(const QImage* image, const StretchRect* rect) {
    if (lookRefused()) return 1;
    bars_.setHTrack(image, rect);
    lookChanged();
    return 0;
}

int PagedWidget::setVScrollImage(const QImage* image, const StretchRect* rect) {
    if (lookRefused()) return 1;
    bars_.setVTrack(image, rect);
    lookChanged();
    return 0;
}

// The three states are replaced together. A null pointer removes that state's picture, and the
// state is then painted in its plain colour, not with the normal picture.
int PagedWidget::setLeftImage(const QImage* normal, const QImage* hot, const QImage* push) {
    if (lookRefused()) return 1;
    bars_.setArrow(PageScrollBars::Arrow::Left, normal, hot, push);
    lookChanged();
    return 0;
}

int PagedWidget::setRightImage(const QImage* normal, const QImage* hot, const QImage* push) {
    if (lookRefused()) return 1;
    bars_.setArrow(PageScrollBars::Arrow::Right, normal, hot, push);
    lookChanged();
    return 0;
}

int PagedWidget::setTopImage(const QImage* normal, const QImage* hot, const QImage* push) {
    if (lookRefused()) return 1;
    bars_.setArrow(PageScrollBars::Arrow::Up, normal, hot, push);
    lookChanged();
    return 0;
}

int PagedWidget::setBottomImage(const QImage* normal, const QImage* hot, const QImage* push) {
    if (lookRefused()) return 1;
    bars_.setArrow(PageScrollBars::Arrow::Down, normal, hot, push);
    lookChanged();
    return 0;
}

// Each rectangle belongs to the picture before it and is checked against that picture's own size,
// so the three may differ in size. A null rectangle stretches the whole picture.
int PagedWidget::setHScrollSliderImage(const QImage* normal, const StretchRect* normalRect, const QImage* hot,
                                       const StretchRect* hotRect, const QImage* push,
                                       const StretchRect* pushRect) {
    if (lookRefused()) return 1;
    bars_.setHSlider({normal, hot, push}, {normalRect, hotRect, pushRect});
    lookChanged();
    return 0;
}

int PagedWidget::setVScrollSliderImage(const QImage* normal, const StretchRect* normalRect, const QImage* hot,
                                       const StretchRect* hotRect, const QImage* push,
                                       const StretchRect* pushRect) {
    if (lookRefused()) return 1;
    bars_.setVSlider({normal, hot, push}, {normalRect, hotRect, pushRect});
    lookChanged();
    return 0;
}
