#pragma once

#include "PageScrollBars.h"
#include "ScrollRect.h"
#include "StretchRect.h"

#include <QImage>
#include <QWidget>

// The base of the two paged widgets, the page list and the page viewer: their self-drawn scroll
// bars, the setters of the bars' look, which bars are shown and where the scrolled content lies.
// The look changes only while the widget is idle and holds nothing (no items, no page): setters
// answer 0 done, 1 refused, 3 a number out of range.
class PagedWidget : public QWidget {
    Q_OBJECT

public:
    ~PagedWidget() override;

    // Busy with a press, a drag or a pan.
    virtual bool isBusy() const = 0;

    int setScrollSize(int size);
    int setMinScrollSliderLength(int length);
    int setNullScrollImage(const QImage* image);
    int setHScrollImage(const QImage* image, const StretchRect* rect);
    int setVScrollImage(const QImage* image, const StretchRect* rect);
    int setLeftImage(const QImage* normal, const QImage* hot, const QImage* push);
    int setRightImage(const QImage* normal, const QImage* hot, const QImage* push);
    int setTopImage(const QImage* normal, const QImage* hot, const QImage* push);
    int setBottomImage(const QImage* normal, const QImage* hot, const QImage* push);
    int setHScrollSliderImage(const QImage* normal, const StretchRect* normalRect, const QImage* hot,
                              const StretchRect* hotRect, const QImage* push, const StretchRect* pushRect);
    int setVScrollSliderImage(const QImage* normal, const StretchRect* normalRect, const QImage* hot,
                              const StretchRect* hotRect, const QImage* push, const StretchRect* pushRect);

    bool hBarShown() const { return hBarShown_; }
    bool vBarShown() const { return vBarShown_; }
    // What the scroll bars show now.
    ScrollBarFrame barFrame() const;
    const PageScrollBars& scrollBars() const { return bars_; }

protected:
    explicit PagedWidget(QWidget* parent);

    // Whether the widget holds content (items, a page), which keeps the look as it is.
    virtual bool holdsContent() const = 0;
    // Shows a changed look.
    virtual void lookChanged() = 0;
    bool lookRefused() const { return isBusy() || holdsContent(); }
    // Moves the scrolled content by (dx, dy) and keeps it within its limits.
    virtual void scrollContent(double dx, double dy) = 0;

    // A press on the scroll bars: the part held down (kNoPart for none) from the press to the release.
    int pressedPart() const { return pressedPart_; }
    // Holds a part of the bars down, the mouse at pos.
    void pressBar(int part, const QPoint& pos);
    // While a slider is held, drags it with the mouse, now at pos, and scrolls the content with it.
    // Answers whether a slider is held.
    bool dragSlider(const QPoint& pos);
    // Ends the press on the bars.
    void releaseBar();
    // An arrow released over itself steps the content: left and up by the steps, right and down back.
    void stepByArrow(int part, double stepX, double stepY);

    PageScrollBars bars_; // look, thickness and minimum slider length of the scroll bars
    bool hBarShown_ = false;
    bool vBarShown_ = false;
    ScrollRect content_; // the list's items or the viewer's picture

private:
    int pressedPart_ = kNoPart;
    QPoint sliderAnchor_{-1, -1}; // mouse position of the last slider step
    // Shared by the two number setters: busy 1, out of range 3, holding content 1.
    int setBarNumber(int value, bool (*valid)(int), void (PageScrollBars::*set)(int));
};
